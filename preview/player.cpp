#include "preview/player.h"

#include "preview/positiontitle.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace morvane::preview {

Player::Player()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Player::tick);
    // Zero: it fires once the window system's events waiting have been handled, so that the
    // moves of a drag arriving together ask for one frame, the last.
    m_pendingTimer.setSingleShot(true);
    m_pendingTimer.setInterval(0);
    connect(&m_pendingTimer, &QTimer::timeout, this, &Player::servePendingFrame);
}

Player::~Player()
{
    close();
}

bool Player::open(const QString& path, QString* error)
{
    close();
    if (!m_library.load(error))
        return false;
    auto script = std::make_unique<AvsScript>(m_library.api());
    if (!script->open(path, error))
        return false;
    m_script = std::move(script);
    const AVS_VideoInfo& info = m_script->info();
    m_clock.setRate(info.fps_numerator, info.fps_denominator);
    m_audio = std::make_unique<AudioPlayback>(*m_script);
    connect(m_audio.get(), &AudioPlayback::lost, this, &Player::soundLost);
    m_name = QFileInfo(path).fileName();
    m_window =
        std::make_unique<PreviewWindow>(m_name, QSize(info.width, info.height), info.num_frames);
    // clang-format off
    // The script stays open: the next play shows the window again where it stopped.
    connect(m_window.get(), &PreviewWindow::closedByUser,     this, &Player::pause);
    connect(m_window.get(), &PreviewWindow::playPausePressed, this, &Player::playPause);
    connect(m_window.get(), &PreviewWindow::movePressed,      this, &Player::move);
    connect(m_window.get(), &PreviewWindow::slid,             this, &Player::requestFrame);
    // clang-format on
    show(0, false);
    m_window->show();
    m_window->raise();
    m_mode = Mode::Paused;
    return true;
}

bool Player::play(QString* error)
{
    if (m_mode == Mode::None) {
        *error = QStringLiteral("nothing is open");
        return false;
    }
    if (m_mode == Mode::Playing)
        return true;
    if (m_mode == Mode::Stopped) {
        show(0, false);
        m_audio->seekToFrame(0);
    }
    if (!m_window->isVisible()) {
        m_window->show();
        m_window->raise();
    }
    m_mode = Mode::Playing;
    // The sound goes on from where it stopped, which is where the picture on screen is.
    runFrom(m_frame);
    return true;
}

void Player::runFrom(int frame)
{
    m_clock.start(frame);
    m_audio->start();
    m_lastCounted = frame;
    tick();
}

void Player::pause()
{
    if (m_mode != Mode::Playing)
        return;
    m_timer.stop();
    m_audio->stop();
    m_mode = Mode::Paused;
    showTitle();
}

bool Player::seek(int frame)
{
    if (m_mode == Mode::None)
        return false;
    const bool playing = m_mode == Mode::Playing;
    if (playing) {
        m_timer.stop();
        // Whatever the output holds of the old place is dropped with it.
        m_audio->stop();
    }
    const int target = std::clamp(frame, 0, lastFrame());
    show(target, false);
    m_audio->seekToFrame(target);
    if (playing)
        runFrom(target);
    else
        m_mode = Mode::Paused;
    return true;
}

void Player::requestFrame(int frame)
{
    m_pendingFrame = frame;
    // Started once for the moves that come together, not again for each: a timer's new start
    // is a trip through the event loop's books that the frame waits behind.
    if (!m_pendingTimer.isActive())
        m_pendingTimer.start();
}

void Player::servePendingFrame()
{
    const int frame = m_pendingFrame;
    m_pendingFrame = -1;
    if (frame >= 0) {
        seek(frame);
        emit frameRequestServed();
    }
}

void Player::playPause()
{
    QString error;
    if (m_mode == Mode::Playing)
        pause();
    else
        play(&error); // nothing open is the only failure, and then there is no window either
}

void Player::move(Move move, bool repeated)
{
    // A held key's repeats go the slider's way: when frames come slower than the repeats, those
    // that arrive together move on together, to one frame, rather than each making its own and
    // the picture going on moving long after the key was let go.
    const int from = repeated && m_pendingFrame >= 0 ? m_pendingFrame : m_frame;
    const int target = moveTarget(move, from);
    // A single step is for looking at one frame: it holds there.
    if (move == Move::FrameBack || move == Move::FrameOn)
        pause();
    if (repeated)
        requestFrame(target);
    else
        seek(target);
}

int Player::moveTarget(Move move, int from) const
{
    const AVS_VideoInfo& info = m_script->info();
    // A second as a whole number of frames, so that going back and on again returns exactly.
    const int second =
        std::max(1, static_cast<int>((info.fps_numerator + info.fps_denominator / 2) /
                                     std::max(info.fps_denominator, 1u)));
    switch (move) {
    case Move::FrameBack:
        return std::max(from - 1, 0);
    case Move::FrameOn:
        return std::min(from + 1, lastFrame());
    case Move::SecondBack:
        return std::max(from - second, 0);
    case Move::SecondOn:
        return std::min(from + second, lastFrame());
    case Move::First:
        return 0;
    case Move::Last:
        return lastFrame();
    }
    return from;
}

void Player::showError(const QString& title, const QString& text)
{
    close();
    m_message = std::make_unique<MessageWindow>(title, text);
    m_message->show();
    m_message->raise();
}

QWindow* Player::window() const
{
    if (m_window)
        return m_window.get();
    return m_message.get();
}

void Player::close()
{
    m_timer.stop();
    m_pendingTimer.stop();
    m_pendingFrame = -1;
    m_message.reset();
    m_window.reset();     // before the frame whose pixels it shows
    m_onScreen.release(); // before the script whose environment made it
    m_audio.reset();
    m_script.reset();
    m_mode = Mode::None;
    m_frame = -1;
    m_framesDue = 0;
}

bool Player::closeWindow()
{
    // Through the windowing system's own path, as the window manager's close button goes.
    if (!m_window)
        return false;
    m_window->close();
    return true;
}

std::optional<QRgb> Player::pixel(int x, int y) const
{
    // Through the same row copy as painting, so that this shows what the window shows.
    QImage picture;
    if (!readBottomUpRgb32(m_onScreen.pixels(), &picture) || !picture.valid(x, y))
        return std::nullopt;
    return picture.pixel(x, y);
}

qint64 Player::framesShown() const
{
    return m_window ? m_window->duePicturesShown() : 0;
}

void Player::tick()
{
    if (m_mode != Mode::Playing)
        return;
    const int last = lastFrame();
    const int clockFrame = dueFrame();
    const int due = std::min(clockFrame, last);
    if (due > m_lastCounted) {
        m_framesDue += due - m_lastCounted;
        m_lastCounted = due;
    }
    if (due > m_frame)
        show(due, true);
    // The last frame's sound plays out before both stop.
    const bool sounding = m_audio->isRunning();
    if (m_frame >= last && (!sounding || clockFrame > last)) {
        m_mode = Mode::Stopped;
        m_audio->stop();
        showTitle();
        return;
    }
    m_timer.start(static_cast<int>(msecsUntil(m_frame + 1)));
}

int Player::dueFrame() const
{
    if (!m_audio->isRunning())
        return m_clock.dueFrame();
    const AVS_VideoInfo& info = m_script->info();
    return static_cast<int>(m_audio->clockMicros() * info.fps_numerator /
                            (static_cast<qint64>(info.fps_denominator) * 1000000));
}

qint64 Player::msecsUntil(int frame) const
{
    if (!m_audio->isRunning())
        return std::max<qint64>(0, m_clock.msecsUntil(frame));
    // The sound's clock moves in steps of the output's periods: look again soon rather than
    // sleep past a step, and never longer than a while, in case the output stalls.
    const qint64 left = m_audio->frameMicros(frame) - m_audio->clockMicros();
    return std::clamp<qint64>((left + 999) / 1000, 0, 20);
}

void Player::soundLost()
{
    // The pictures go on silently, on the wall clock from the frame on screen.
    if (m_mode == Mode::Playing)
        m_clock.start(m_frame);
}

void Player::show(int frame, bool due)
{
    m_frame = frame;
    QString error;
    AvsFrame next = m_script->frame(frame, &error);
    if (next.pixels().isValid()) {
        m_window->setFrame(next.pixels(), frame, due);
        m_onScreen = std::move(next); // lets go of the frame shown before
    } else {
        // The picture stays what it was; the message is for whoever reads the log.
        std::fprintf(stderr, "morvane-preview: frame %d: %s\n", frame, qPrintable(error));
    }
    // After the picture: a new title is two requests to the window system and two events back,
    // which the picture need not wait for. They cost about as much as painting a small frame,
    // so while playing the readout moves on a few times a second, as a clock's does; a pause or
    // the end sets it to the frame shown.
    if (!due || !m_titleShown.isValid() || m_titleShown.elapsed() >= playingTitleEveryMs)
        showTitle();
}

void Player::showTitle()
{
    const AVS_VideoInfo& info = m_script->info();
    m_window->setTitle(
        positionTitle(m_name, m_frame, info.num_frames, info.fps_numerator, info.fps_denominator));
    m_titleShown.start();
}

} // namespace morvane::preview
