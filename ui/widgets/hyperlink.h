#pragma once

#include <QAbstractButton>
#include <QUrl>
#include <functional>

namespace morvane {

// A hyperlink: a caption and its address. Clicking it opens the address and marks it visited. A
// button rather than a label, so that the window's dragging by labels leaves its clicks alone.
class Hyperlink : public QAbstractButton
{
    Q_OBJECT

public:
    Hyperlink(const QString& caption, const QUrl& address, QWidget* parent = nullptr);

    QUrl address() const { return m_address; }
    bool visited() const { return m_visited; }
    // Opens an address: the system's browser, unless a test puts a recorder here.
    std::function<void(const QUrl&)> open;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QUrl m_address;
    bool m_visited = false;
};

} // namespace morvane
