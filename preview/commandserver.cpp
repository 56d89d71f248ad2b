#include "preview/commandserver.h"

#include "preview/player.h"
#include "preview/protocol.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <cstdio>
#include <optional>

#if defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace morvane::preview {

int takeStandardOutput()
{
    std::fflush(stdout);
#if defined(Q_OS_WIN)
    const int fd = _dup(_fileno(stdout));
    _dup2(_fileno(stderr), _fileno(stdout));
    if (fd >= 0)
        _setmode(fd, _O_BINARY);
    return fd;
#else
    // A main program gone mid-answer must not kill us with SIGPIPE; end of input ends us.
    std::signal(SIGPIPE, SIG_IGN);
    const int fd = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    return fd;
#endif
}

CommandServer::CommandServer(Player& player, int answerFd) : m_player(player), m_answerFd(answerFd)
{
    connect(&m_player, &Player::frameRequestServed, this, &CommandServer::writeHeld);
}

void CommandServer::listen()
{
    connect(&m_input, &InputReader::linesArrived, this, &CommandServer::handle);
    // exit(), not quit(): quit() first asks every window to close, and the picture window
    // refuses (it only hides), which would leave us running with no one to answer.
    connect(&m_input, &InputReader::ended, qApp, [] { QCoreApplication::exit(0); });
    m_input.start();
}

void CommandServer::handle(const QStringList& lines)
{
    // Their answers go back in one write too: one wake-up for the other side, not one a line,
    // each of which would take the processor from the work still to do here.
    for (const QString& line : lines) {
        QString text = line;
        while (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        const QString command = space < 0 ? text : text.left(space);
        const QString argument = space < 0 ? QString() : text.mid(space + 1);
        m_held += answer(command, argument).toUtf8() + '\n';
    }
    // A frame asked for as a drag asks (`slide`, `mouse`, a held key) is shown first: written
    // now, the answers would wake the other side to take the processor from that frame, which a
    // real drag, answering no one, never does. The answers then also tell that it is on screen.
    if (!m_player.frameRequested())
        writeHeld();
}

void CommandServer::writeHeld()
{
    write(m_held);
    m_held.clear();
}

namespace {

// "X Y" as two whole numbers, and nothing more.
std::optional<QPoint> point(const QStringList& parts)
{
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
    return QStringLiteral("#%1").arg(rgb & 0xffffffu, 6, 16, QLatin1Char('0'));
}

QString outcome(bool ok, const QString& error)
{
    if (ok)
        return reply::ok;
    return reply::errorPrefix + error;
}

} // namespace

QString CommandServer::answer(const QString& command, const QString& argument)
{
    QString error;
    if (command == command::open)
        return argument.isEmpty() ? outcome(false, QStringLiteral("no script named"))
                                  : outcome(m_player.open(argument, &error), error);
    if (command == command::play)
        return outcome(m_player.play(&error), error);
    if (command == command::pause) {
        m_player.pause();
        return reply::ok;
    }
    if (command == command::close) {
        m_player.close();
        return reply::ok;
    }
    if (command == command::mode)
        return modeWord(m_player.mode());
    if (command == command::frame)
        return QString::number(m_player.frame());
    if (command == command::pixel)
        return pixel(argument);
    if (command == command::audio)
        return audio();
    if (command == command::window)
        return window();
    if (command == command::closeWindow)
        return outcome(m_player.closeWindow(), QStringLiteral("nothing is open"));
    if (command == command::stats)
        return QStringLiteral("%1 %2").arg(m_player.framesShown()).arg(m_player.framesDue());
    if (command == command::seek || command == command::slide)
        return move(command, argument);
    if (command == command::showError)
        return showError(argument);
    if (command == command::key)
        return key(argument, 1);
    if (command == command::hold)
        return hold(argument);
    if (command == command::mouse)
        return mouse(argument);
    if (command == command::windowPixel)
        return windowPixel(argument);
    if (command == command::windowSize) {
        const PreviewWindow* window = m_player.pictureWindow();
        return window ? QStringLiteral("%1 %2").arg(window->width()).arg(window->height())
                      : QString(reply::none);
    }
    if (command == command::resize)
        return resize(argument);
    if (command == command::title)
        return m_player.window() ? m_player.window()->title() : QString(reply::none);
    if (command == command::painted) {
        const PreviewWindow* window = m_player.pictureWindow();
        return QString::number(window ? window->paintedFrame() : -1);
    }
    if (command == command::paintedAt) {
        const PreviewWindow* window = m_player.pictureWindow();
        if (!window || window->paintedFrame() < 0)
            return QStringLiteral("-1 0");
        return QStringLiteral("%1 %2").arg(window->paintedFrame()).arg(window->paintedAtMicros());
    }
    if (command == command::text) {
        const QString text = m_player.errorShown();
        return text.isEmpty() ? QString(reply::none) : text;
    }
    return outcome(false, QStringLiteral("unknown command: ") + command);
}

QString CommandServer::pixel(const QString& argument) const
{
    const std::optional<QPoint> at = point(argument.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    const std::optional<QRgb> rgb = at ? m_player.pixel(at->x(), at->y()) : std::nullopt;
    if (!rgb)
        return outcome(false, QStringLiteral("no such point on screen"));
    return colourName(*rgb);
}

QString CommandServer::move(const QString& command, const QString& argument)
{
    bool ok = false;
    const int frame = argument.trimmed().toInt(&ok);
    if (!ok)
        return outcome(false, QStringLiteral("no frame number: ") + argument);
    PreviewWindow* window = m_player.pictureWindow();
    if (!window)
        return outcome(false, QStringLiteral("nothing is open"));
    if (command == command::seek)
        m_player.seek(frame);
    else
        window->slideTo(frame);
    return reply::ok;
}

QString CommandServer::showError(const QString& argument)
{
    const qsizetype separator = argument.indexOf(command::showErrorSeparator);
    if (separator < 0)
        return outcome(false, QStringLiteral("no title before the text"));
    m_player.showError(argument.left(separator), argument.mid(separator + 1));
    return reply::ok;
}

QString CommandServer::key(const QString& argument, int presses)
{
    const QKeySequence sequence(argument, QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        return outcome(false, QStringLiteral("no such key: ") + argument);
    PreviewWindow* window = m_player.pictureWindow();
    if (!window)
        return outcome(false, QStringLiteral("nothing is open"));
    // Through the window's own event handling, as the keyboard's press and release arrive; a key
    // held down sends its repeats as presses and releases marked as repeated.
    const QKeyCombination combination = sequence[0];
    const QString text = combination.key() == Qt::Key_Space ? QStringLiteral(" ") : QString();
    for (int i = 0; i < presses; ++i) {
        const bool repeated = i > 0;
        QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers(), text,
                        repeated);
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers(),
                          text, repeated || i + 1 < presses);
        QCoreApplication::sendEvent(window, &release);
    }
    return reply::ok;
}

QString CommandServer::hold(const QString& argument)
{
    const qsizetype space = argument.lastIndexOf(QLatin1Char(' '));
    bool ok = false;
    const int presses = space < 0 ? 0 : argument.mid(space + 1).toInt(&ok);
    if (!ok || presses < 1 || presses > 1000)
        return outcome(false, QStringLiteral("no count of presses (1 to 1000): ") + argument);
    return key(argument.left(space), presses);
}

QString CommandServer::mouse(const QString& argument)
{
    const QStringList parts = argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString kind = parts.value(0);
    const std::optional<QPoint> at = point(parts.mid(1));
    const QEvent::Type type = kind == QLatin1String("press")     ? QEvent::MouseButtonPress
                              : kind == QLatin1String("move")    ? QEvent::MouseMove
                              : kind == QLatin1String("release") ? QEvent::MouseButtonRelease
                                                                 : QEvent::None;
    if (type == QEvent::None || !at)
        return outcome(false, QStringLiteral("not press, move or release at X Y: ") + argument);
    PreviewWindow* window = m_player.pictureWindow();
    if (!window)
        return outcome(false, QStringLiteral("nothing is open"));
    // Through the window's own event handling, as the window system delivers the mouse.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(*at), QPointF(window->mapToGlobal(*at)), button, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
    return reply::ok;
}

QString CommandServer::windowPixel(const QString& argument) const
{
    const std::optional<QPoint> at = point(argument.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    PreviewWindow* window = m_player.pictureWindow();
    const std::optional<QRgb> rgb = at && window ? window->shownPixel(*at) : std::nullopt;
    if (!rgb)
        return outcome(false, QStringLiteral("no such point in the window"));
    return colourName(*rgb);
}

QString CommandServer::resize(const QString& argument)
{
    const std::optional<QPoint> size = point(argument.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    if (!size || size->x() <= 0 || size->y() <= 0)
        return outcome(false, QStringLiteral("no size W H: ") + argument);
    PreviewWindow* window = m_player.pictureWindow();
    if (!window)
        return outcome(false, QStringLiteral("nothing is open"));
    window->resize(size->x(), size->y());
    return reply::ok;
}

QString CommandServer::audio() const
{
    const AudioPlayback* sound = m_player.audio();
    if (!sound || !sound->hasSound())
        return reply::none;
    const QAudioFormat& format = sound->layout().format;
    return QStringLiteral("%1 %2 %3 %4")
        .arg(sound->samplesDelivered())
        .arg(format.sampleRate())
        .arg(format.channelCount())
        .arg(format.sampleFormat() == QAudioFormat::Int16 ? QStringLiteral("s16")
                                                          : QStringLiteral("f32"));
}

QString CommandServer::window() const
{
    if (m_player.mode() == Mode::None)
        return reply::none;
    return m_player.windowShown() ? reply::shown : reply::hidden;
}

void CommandServer::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
#if defined(Q_OS_WIN)
        const int written = _write(m_answerFd, bytes.constData() + done,
                                   static_cast<unsigned>(bytes.size() - done));
#else
        const ssize_t written =
            ::write(m_answerFd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
#endif
        if (written <= 0)
            return; // the main program is gone; end of input will follow
        done += written;
    }
}

} // namespace morvane::preview
