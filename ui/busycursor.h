#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace morvane {

// The program's busy cursor, from show() until hide() or the end of its scope. Does nothing in a
// program without a screen, where a client of the preview may run too.
class BusyCursor
{
public:
    BusyCursor() = default;
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    ~BusyCursor() { hide(); }

    void show()
    {
        if (m_shown || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_shown = true;
    }

    void hide()
    {
        if (!m_shown)
            return;
        QGuiApplication::restoreOverrideCursor();
        m_shown = false;
    }

private:
    bool m_shown = false;
};

} // namespace morvane
