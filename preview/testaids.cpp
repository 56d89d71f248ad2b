/*
 * Answers test commands against the player and its picture window. answer looks the word up in
 * words and calls the matching member with the argument. Each handler returns one line: a value,
 * reply::ok, reply::none, or a failure text starting with reply::errorPrefix. The input handlers
 * build Qt key, mouse and wheel events and deliver them synchronously with sendEvent, so they go
 * through the window's own handlers. Most handlers need the picture window and fail with "nothing
 * is open" when there is none.
 */
#include "preview/testaids.h"

#include "preview/player.h"
#include "preview/protocol.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QStringList>
#include <QWheelEvent>

namespace morvane::preview {

namespace {

// "X Y" as two whole numbers, and nothing more.
std::optional<QPoint> point(const QString& argument)
{
    // Runs of spaces are skipped, so "3  4" parses. However, "3 4 5" fails the size check below.
    const QStringList parts = argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool xOk = false;
    bool yOk = false;
    const int x = parts.value(0).toInt(&xOk);
    const int y = parts.value(1).toInt(&yOk);
    if (parts.size() != 2 || !xOk || !yOk)
        return std::nullopt;
    return QPoint(x, y);
}

QString colourName(QRgb rgb)
{
    // Alpha is masked off and the hex is padded to six digits: 0xff00ff00 becomes "#00ff00".
    return QStringLiteral("#%1").arg(rgb & 0xffffffu, 6, 16, QLatin1Char('0'));
}

QString failure(const QString& why)
{
    return reply::errorPrefix + why;
}

const QString nothingOpen = QStringLiteral("nothing is open");

} // namespace

// clang-format off
const TestAids::Word TestAids::words[] = {
    {command::frame,       &TestAids::frame},
    {command::pixel,       &TestAids::pixel},
    {command::stats,       &TestAids::stats},
    {command::audio,       &TestAids::audio},
    {command::window,      &TestAids::window},
    {command::closeWindow, &TestAids::closeWindow},
    {command::key,         &TestAids::key},
    {command::hold,        &TestAids::hold},
    {command::slide,       &TestAids::slide},
    {command::mouse,       &TestAids::mouse},
    {command::windowPixel, &TestAids::windowPixel},
    {command::windowSize,  &TestAids::windowSize},
    {command::resize,      &TestAids::resize},
    {command::title,       &TestAids::title},
    {command::painted,     &TestAids::painted},
    {command::paintedAt,   &TestAids::paintedAt},
    {command::text,        &TestAids::text},
    {command::reloads,     &TestAids::reloads},
    {command::follow,      &TestAids::follow},
    {command::showing,     &TestAids::showing},
    {command::windowAt,    &TestAids::windowAt},
    {command::zoom,        &TestAids::zoom},
    {command::wheel,       &TestAids::wheel},
    {command::readout,     &TestAids::readout},
    {command::windowImage, &TestAids::windowImage},
    {command::clipboard,   &TestAids::clipboard},
    {command::saveDialog,  &TestAids::saveDialog},
};
// clang-format on

std::optional<QString> TestAids::answer(const QString& word, const QString& argument)
{
    // This is a linear search and the first match wins. nullopt tells the caller that the word is
    // not one of these, which differs from a failure reply.
    for (const Word& known : words) {
        if (word == known.word)
            return (this->*known.handler)(argument);
    }
    return std::nullopt;
}

QString TestAids::frame(const QString&)
{
    return QString::number(m_player.frameShown());
}

QString TestAids::pixel(const QString& argument)
{
    const std::optional<QPoint> at = point(argument);
    const std::optional<QRgb> rgb = at ? m_player.pixel(at->x(), at->y()) : std::nullopt;
    return rgb ? colourName(*rgb) : failure(QStringLiteral("no such point on screen"));
}

QString TestAids::stats(const QString&)
{
    return QStringLiteral("%1 %2").arg(m_player.framesShown()).arg(m_player.framesDue());
}

QString TestAids::audio(const QString&)
{
    const AudioPlayback* sound = m_player.audio();
    if (!sound || !sound->hasSound())
        return reply::none;
    const QAudioFormat& format = sound->layout().format;
    // The reply is samples delivered, rate, channels, then s16 or f32. These are the only two
    // formats sampleLayout produces.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(sound->samplesDelivered())
        .arg(format.sampleRate())
        .arg(format.channelCount())
        .arg(format.sampleFormat() == QAudioFormat::Int16 ? QStringLiteral("s16")
                                                          : QStringLiteral("f32"));
}

QString TestAids::window(const QString&)
{
    // Mode::None means nothing is open, so neither shown nor hidden applies.
    if (m_player.mode() == Mode::None)
        return reply::none;
    return m_player.windowShown() ? reply::shown : reply::hidden;
}

QString TestAids::closeWindow(const QString&)
{
    return m_player.closeWindow() ? QString(reply::ok) : failure(nothingOpen);
}

QString TestAids::key(const QString& argument)
{
    return press(argument, 1);
}

QString TestAids::hold(const QString& argument)
{
    // Splitting at the last space takes the count from the end, so "Ctrl+Right 10" presses
    // Ctrl+Right ten times. Without a space, ok stays false and the command fails.
    const qsizetype space = argument.lastIndexOf(QLatin1Char(' '));
    bool ok = false;
    const int presses = space < 0 ? 0 : argument.mid(space + 1).toInt(&ok);
    if (!ok || presses < 1 || presses > 1000)
        return failure(QStringLiteral("no count of presses (1 to 1000): ") + argument);
    return press(argument.left(space), presses);
}

QString TestAids::press(const QString& keys, int presses)
{
    // PortableText parses English key names such as "Ctrl+Right", whatever the locale.
    const QKeySequence sequence(keys, QKeySequence::PortableText);
    // Exactly one combination is accepted: "Ctrl+A, B" has two and is refused.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        return failure(QStringLiteral("no such key: ") + keys);
    PreviewWindow* window = m_player.pictureWindow();
    if (!window)
        return failure(nothingOpen);
    // Through the window's own event handling, as the keyboard's press and release arrive; a key
    // held down sends its repeats as presses and releases marked as repeated.
    const QKeyCombination combination = sequence[0];
    // Only Space is given event text; every other key is sent with empty text.
    const QString text = combination.key() == Qt::Key_Space ? QStringLiteral(" ") : QString();
    for (int i = 0; i < presses; ++i) {
        // Traced for 3 presses: the downs are marked false, true, true and the ups true, true,
        // false. Only the final release is unmarked.
        const bool repeated = i > 0;
        QKeyEvent down(QEvent::KeyPress, combination.key(), combination.keyboardModifiers(), text,
                       repeated);
        QCoreApplication::sendEvent(window, &down);
        QKeyEvent up(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers(), text,
                     repeated || i + 1 < presses);
        QCoreApplication::sendEvent(window, &up);
    }
    return reply::ok;
}

QString TestAids::slide(const QString& argument)
{
    bool ok = false;
    // Surrounding spaces are allowed. The frame number goes to slideTo without any range check
    // here.
    const int frame = argument.trimmed().toInt(&ok);
    if (!ok)
        return failure(QStringLiteral("no frame number: ") + argument);
    PreviewWindow* window = m_player.pictureWindow();
    if (!window)
        return failure(nothingOpen);
    window->slideTo(frame);
    return reply::ok;
}

QString TestAids::mouse(const QString& argument)
{
    // The first word is the kind. Everything after the first space must be "X Y".
    const qsizetype space = argument.indexOf(QLatin1Char(' '));
    const QString kind = argument.left(space);
    const std::optional<QPoint> at = space < 0 ? std::nullopt : point(argument.mid(space + 1));
    const bool hover = kind == QLatin1String("hover");
    // Hover and move are both MouseMove. They differ only in the held buttons below: move holds
    // the left button (a drag), hover holds none.
    const QEvent::Type type = kind == QLatin1String("press")     ? QEvent::MouseButtonPress
                              : kind == QLatin1String("move")    ? QEvent::MouseMove
                              : hover                            ? QEvent::MouseMove
                              : kind == QLatin1String("release") ? QEvent::MouseButtonRelease
                                                                 : QEvent::None;
    if (type == QEvent::None || !at)
        return failure(QStringLiteral("not press, move, release or hover at X Y: ") + argument);
    PreviewWindow* window = m_player.pictureWindow();
    if (!window)
        return failure(nothingOpen);
    // Through the window's own event handling, as the window system delivers the mouse.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || hover
                                      ? Qt::NoButton
                                      : Qt::MouseButtons(Qt::LeftButton);
    // The local point is in window coordinates, and the global one comes from the window's
    // mapToGlobal.
    QMouseEvent event(type, QPointF(*at), QPointF(window->mapToGlobal(*at)), button, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
    return reply::ok;
}

QString TestAids::windowPixel(const QString& argument)
{
    const std::optional<QPoint> at = point(argument);
    PreviewWindow* window = m_player.pictureWindow();
    // A reply needs both a valid point and a window; otherwise it is the same failure.
    const std::optional<QRgb> rgb = at && window ? window->shownPixel(*at) : std::nullopt;
    return rgb ? colourName(*rgb) : failure(QStringLiteral("no such point in the window"));
}

QString TestAids::windowSize(const QString&)
{
    const PreviewWindow* window = m_player.pictureWindow();
    return window ? QStringLiteral("%1 %2").arg(window->width()).arg(window->height())
                  : QString(reply::none);
}

QString TestAids::resize(const QString& argument)
{
    const std::optional<QPoint> size = point(argument);
    // Only a positive width and height are accepted.
    if (!size || size->x() <= 0 || size->y() <= 0)
        return failure(QStringLiteral("no size W H: ") + argument);
    PreviewWindow* window = m_player.pictureWindow();
    if (!window)
        return failure(nothingOpen);
    window->resize(size->x(), size->y());
    return reply::ok;
}

QString TestAids::title(const QString&)
{
    return m_player.window() ? m_player.window()->title() : QString(reply::none);
}

QString TestAids::painted(const QString&)
{
    const PreviewWindow* window = m_player.pictureWindow();
    // -1 stands for no window.
    return QString::number(window ? window->paintedFrame() : -1);
}

QString TestAids::paintedAt(const QString&)
{
    const PreviewWindow* window = m_player.pictureWindow();
    // "-1 0" covers both no window and nothing painted yet.
    if (!window || window->paintedFrame() < 0)
        return QStringLiteral("-1 0");
    return QStringLiteral("%1 %2").arg(window->paintedFrame()).arg(window->paintedAtMicros());
}

QString TestAids::text(const QString&)
{
    // The order of precedence is: the player's error, then the window's error with its origin,
    // then the notice, then the note, and finally none.
    const QString shown = m_player.errorShown();
    if (!shown.isEmpty())
        return shown;
    const PreviewWindow* window = m_player.pictureWindow();
    if (window && !window->error().isEmpty()) {
        // On one line, as every answer is.
        QStringList parts = window->error().split(QLatin1Char('\n'));
        if (!window->errorOrigin().isEmpty())
            parts += window->errorOrigin();
        return parts.join(QLatin1String(" / "));
    }
    const QString notice = window ? window->notice() : QString();
    if (notice.isEmpty() && window && !window->note().isEmpty())
        return window->note();
    return notice.isEmpty() ? QString(reply::none) : notice;
}

QString TestAids::follow(const QString& argument)
{
    // Only the exact words "on" and "off" are accepted; anything else leaves following unchanged.
    if (argument != QLatin1String("on") && argument != QLatin1String("off"))
        return failure(QStringLiteral("on or off"));
    m_player.setFollowing(argument == QLatin1String("on"));
    return reply::ok;
}

QString TestAids::showing(const QString&)
{
    if (!m_player.pictureWindow())
        return reply::none;
    return m_player.showingSource() ? reply::source : reply::result;
}

QString TestAids::windowAt(const QString&)
{
    const PreviewWindow* window = m_player.pictureWindow();
    return window ? QStringLiteral("%1 %2").arg(window->x()).arg(window->y())
                  : QString(reply::none);
}

QString TestAids::reloads(const QString&)
{
    return QString::number(m_player.reloadsFinished());
}

QString TestAids::zoom(const QString&)
{
    const PreviewWindow* window = m_player.pictureWindow();
    if (!window)
        return reply::none;
    // names is indexed by the zoom value cast to int, so its entries must keep the enum's order
    // and count.
    static const QLatin1String names[] = {QLatin1String("fit"), QLatin1String("1:2"),
                                          QLatin1String("1:1"), QLatin1String("2:1"),
                                          QLatin1String("4:1")};
    const QRect placed = window->picturePlaced();
    // The reply is the zoom name, the picture's placed rectangle as x y width height, then
    // zoomedAtMicros.
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(names[static_cast<int>(window->zoom())])
        .arg(placed.x())
        .arg(placed.y())
        .arg(placed.width())
        .arg(placed.height())
        .arg(window->zoomedAtMicros());
}

QString TestAids::wheel(const QString& argument)
{
    const QStringList parts = argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The first two parts are joined again so that point() can parse them. The count of three is
    // checked after.
    const std::optional<QPoint> at = point(parts.mid(0, 2).join(QLatin1Char(' ')));
    bool ok = false;
    const int steps = parts.value(2).toInt(&ok);
    if (parts.size() != 3 || !at || !ok)
        return failure(QStringLiteral("no X Y STEPS: ") + argument);
    PreviewWindow* window = m_player.pictureWindow();
    if (!window)
        return failure(nothingOpen);
    // One notch is 120 eighths of a degree, as a wheel mouse sends it.
    QWheelEvent event(QPointF(*at), QPointF(window->mapToGlobal(*at)), QPoint(),
                      QPoint(0, 120 * steps), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(window, &event);
    return reply::ok;
}

QString TestAids::readout(const QString&)
{
    const PreviewWindow* window = m_player.pictureWindow();
    const QString text = window ? window->readout() : QString();
    // An empty readout is reported as none.
    return text.isEmpty() ? QString(reply::none) : text;
}

QString TestAids::windowImage(const QString& argument)
{
    PreviewWindow* window = m_player.pictureWindow();
    const QImage shown = window ? window->shownImage() : QImage();
    if (shown.isNull())
        return failure(QStringLiteral("nothing painted"));
    // The image is written as PNG to the argument's path, whatever its suffix.
    return shown.save(argument, "PNG") ? QString(reply::ok)
                                       : failure(QStringLiteral("cannot write ") + argument);
}

QString TestAids::clipboard(const QString& argument)
{
    // A clipboard with only text counts as having no picture.
    const QImage picture = QGuiApplication::clipboard()->image();
    if (picture.isNull())
        return failure(QStringLiteral("no picture on the clipboard"));
    return picture.save(argument, "PNG") ? QString(reply::ok)
                                         : failure(QStringLiteral("cannot write ") + argument);
}

QString TestAids::saveDialog(const QString& argument)
{
    PreviewWindow* window = m_player.pictureWindow();
    if (!window)
        return failure(nothingOpen);
    FrameExport& out = window->frameExport();
    // An empty argument only asks for the proposed name. Any other argument is handed to choose,
    // and a false result is reported as no save dialog.
    if (argument.isEmpty()) {
        const QString proposed = out.proposedName();
        return proposed.isEmpty() ? QString(reply::none) : proposed;
    }
    return out.choose(argument) ? QString(reply::ok) : failure(QStringLiteral("no save dialog"));
}

} // namespace morvane::preview
