#pragma once

#include "ui/busycursor.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QDialog;
class QWidget;

namespace morvane {

// The wait while the preview opens the script to mount, from construction to destruction. A
// source filter that indexes a long video on its first open can take minutes, so the windows
// keep painting meanwhile, but they take no input, as though a modal window were up from the
// start: a second mount, a click on Generate or a key typed into the pane would run in the
// middle of this one. The busy cursor shows after 0.1 s; after 2 s the application-modal window
// "正在挂载…" takes its place, and its "取消" (or closing it) calls `cancel`.
class MountWait : public QObject
{
public:
    MountWait(QWidget* over, std::function<void()> cancel);
    ~MountWait() override;
    MountWait(const MountWait&) = delete;
    MountWait& operator=(const MountWait&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showWindow();
    bool inWindow(QObject* target) const;

    QWidget* m_over;
    std::function<void()> m_cancel;
    BusyCursor m_cursor;
    QTimer m_cursorTimer;
    QTimer m_windowTimer;
    QPointer<QDialog> m_window;
};

} // namespace morvane
