#include "preview/commandserver.h"

#include "preview/player.h"
#include "preview/protocol.h"

#include <QCoreApplication>
#include <cstdio>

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

namespace {

// Answers held for a frame asked for as a drag asks are written by then at the latest.
constexpr int holdAtMostMs = 50;
// How long a close waits for the engine to come back from the script's last call. Longer, and
// the process is of no more use: the main program starts a fresh one for the next script.
constexpr int closeGraceMs = 80;

QString outcome(bool ok, const QString& error)
{
    if (ok)
        return reply::ok;
    return reply::errorPrefix + error;
}

} // namespace

// clang-format off
const CommandServer::Word CommandServer::words[] = {
    {command::open,      &CommandServer::open},
    {command::play,      &CommandServer::play},
    {command::pause,     &CommandServer::pause},
    {command::close,     &CommandServer::close},
    {command::mode,      &CommandServer::mode},
    {command::seek,      &CommandServer::seek},
    {command::showError, &CommandServer::showError},
    {command::origin,    &CommandServer::origin},
    {command::source,    &CommandServer::source},
};
// clang-format on

CommandServer::CommandServer(Player& player, int answerFd)
    : m_player(player), m_aids(player), m_answerFd(answerFd)
{
    m_holdLimit.setSingleShot(true);
    m_holdLimit.setTimerType(Qt::PreciseTimer);
    m_holdLimit.setInterval(holdAtMostMs);
    // clang-format off
    connect(&m_player,    &Player::frameRequestServed, this, &CommandServer::writeHeld);
    connect(&m_player,    &Player::openFinished,       this, &CommandServer::opened);
    connect(&m_holdLimit, &QTimer::timeout,            this, &CommandServer::writeHeld);
    connect(&m_player,    &Player::reloadFinished,     this, &CommandServer::reloaded);
    connect(&m_player,    &Player::errorLineChosen,    this, &CommandServer::tellLine);
    connect(&m_player,    &Player::errorOriginChosen,  this, &CommandServer::tellControl);
    // clang-format on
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
    m_waiting += lines;
    if (!m_opening)
        handleWaiting();
}

void CommandServer::handleWaiting()
{
    // The answers go back in one write too: one wake-up for the other side, not one a line,
    // each of which would take the processor from the work still to do here.
    while (!m_waiting.isEmpty() && !m_opening) {
        const Answer text = answer(m_waiting.takeFirst());
        if (text)
            m_held += text->toUtf8() + '\n';
    }
    // A frame asked for as a drag asks (`slide`, `mouse`, a held key) is shown first: written
    // now, the answers would wake the other side to take the processor from that frame, which a
    // real drag, answering no one, never does. The answers then also tell that it is on screen.
    if (m_opening || !m_player.frameRequested())
        writeHeld();
    else if (!m_holdLimit.isActive())
        m_holdLimit.start();
}

CommandServer::Answer CommandServer::answer(const QString& line)
{
    QString text = line;
    while (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    const QString word = space < 0 ? text : text.left(space);
    const QString argument = space < 0 ? QString() : text.mid(space + 1);
    for (const Word& known : words) {
        if (word == known.word)
            return (this->*known.handler)(argument);
    }
    if (std::optional<QString> aid = m_aids.answer(word, argument))
        return aid;
    return outcome(false, QStringLiteral("未知的命令：") + word);
}

CommandServer::Answer CommandServer::open(const QString& path)
{
    if (path.isEmpty())
        return outcome(false, QStringLiteral("没有给出脚本"));
    if (!m_player.open(path))
        return QString(reply::abandoned);
    m_opening = true;
    return std::nullopt;
}

void CommandServer::opened(bool ok, const QString& error)
{
    if (!m_opening)
        return;
    m_opening = false;
    m_held += outcome(ok, error).toUtf8() + '\n';
    handleWaiting();
}

CommandServer::Answer CommandServer::play(const QString&)
{
    QString error;
    return outcome(m_player.play(&error), error);
}

CommandServer::Answer CommandServer::pause(const QString&)
{
    m_player.pause();
    return QString(reply::ok);
}

CommandServer::Answer CommandServer::close(const QString&)
{
    m_player.close();
    return QString(m_player.engineStuck(closeGraceMs) ? reply::abandoned : reply::ok);
}

CommandServer::Answer CommandServer::mode(const QString&)
{
    return QString(modeWord(m_player.mode()));
}

CommandServer::Answer CommandServer::seek(const QString& argument)
{
    bool ok = false;
    const int frame = argument.trimmed().toInt(&ok);
    if (!ok)
        return outcome(false, QStringLiteral("不是帧号：") + argument);
    return outcome(m_player.seek(frame), QStringLiteral("没有打开的脚本"));
}

CommandServer::Answer CommandServer::showError(const QString& argument)
{
    const qsizetype separator = argument.indexOf(command::fieldSeparator);
    if (separator < 0)
        return outcome(false, QStringLiteral("文字前没有标题"));
    m_player.showError(argument.left(separator), argument.mid(separator + 1));
    return QString(reply::ok);
}

CommandServer::Answer CommandServer::origin(const QString& argument)
{
    const qsizetype separator = argument.indexOf(command::fieldSeparator);
    bool ok = false;
    const int line = argument.left(separator).toInt(&ok);
    if (separator < 0 || !ok)
        return outcome(false, QStringLiteral("不是行号：") + argument);
    // The error may have gone, or become another's, while the main program looked the line up.
    if (line == m_player.errorLine())
        m_player.setErrorOrigin(argument.mid(separator + 1));
    return QString(reply::ok);
}

CommandServer::Answer CommandServer::source(const QString& argument)
{
    QString error;
    return outcome(m_player.setSource(argument, &error), error);
}

void CommandServer::reloaded(bool ok, const QString&, int line)
{
    if (!ok && line > 0)
        tell(notice::failed, line);
}

void CommandServer::tellLine(int line)
{
    tell(notice::line, line);
}

void CommandServer::tellControl(int line)
{
    tell(notice::control, line);
}

// Between whole answers, never inside one: the other side sets these lines apart by their start.
void CommandServer::tell(QLatin1String what, int line)
{
    write((QString(notice::prefix) + what + QLatin1Char(' ') + QString::number(line)).toUtf8() +
          '\n');
}

void CommandServer::writeHeld()
{
    m_holdLimit.stop();
    if (m_held.isEmpty())
        return;
    write(m_held);
    m_held.clear();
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
