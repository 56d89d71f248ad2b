#include "ui/mountwait.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace morvane {

namespace {

// Answers quicker than this come and go without the cursor flickering.
constexpr int busyCursorAfterMs = 100;
// Slower than this, the user is told, and may give up.
constexpr int windowAfterMs = 2000;

// The small window's text, and its title: the window says nothing more.
const QString mountingText = QStringLiteral("正在挂载…");

bool isInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close: // the user closing a window; the program may still close its own
        return event->spontaneous();
    default:
        return false;
    }
}

QDialog* mountingWindow(QWidget* over)
{
    auto* window = new QDialog(over);
    window->setWindowTitle(mountingText);
    window->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(window);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(mountingText, window), 0, Qt::AlignCenter);
    auto* cancel = new QPushButton(QStringLiteral("取消"), window);
    layout->addWidget(cancel, 0, Qt::AlignCenter);
    QObject::connect(cancel, &QPushButton::clicked, window, &QDialog::reject);
    return window;
}

} // namespace

MountWait::MountWait(QWidget* over, std::function<void()> cancel)
    : m_over(over), m_cancel(std::move(cancel))
{
    qApp->installEventFilter(this);
    m_cursorTimer.setSingleShot(true);
    m_windowTimer.setSingleShot(true);
    // clang-format off
    connect(&m_cursorTimer, &QTimer::timeout, this, [this] { m_cursor.show(); });
    connect(&m_windowTimer, &QTimer::timeout, this, &MountWait::showWindow);
    // clang-format on
    m_cursorTimer.start(busyCursorAfterMs);
    m_windowTimer.start(windowAfterMs);
}

MountWait::~MountWait()
{
    qApp->removeEventFilter(this);
    // Deleted, not closed: closing would reject it, and so cancel an open that has ended.
    delete m_window.data();
}

void MountWait::showWindow()
{
    m_cursorTimer.stop();
    m_cursor.hide(); // the window says the program is busy, and its button must look live
    m_window = mountingWindow(m_over);
    connect(m_window, &QDialog::rejected, this, [this] { m_cancel(); });
    m_window->show();
}

bool MountWait::eventFilter(QObject* watched, QEvent* event)
{
    return isInput(event) && !inWindow(watched);
}

bool MountWait::inWindow(QObject* target) const
{
    if (!m_window)
        return false;
    if (const auto* widget = qobject_cast<const QWidget*>(target))
        return widget->window() == m_window;
    if (const auto* window = qobject_cast<const QWindow*>(target))
        return window == m_window->windowHandle();
    return false; // a shortcut or an action, of the windows that wait
}

} // namespace morvane
