#include "preview/player.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace morvane::preview {

Player::Player()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Player::tick);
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
    m_window =
        std::make_unique<PreviewWindow>(QFileInfo(path).fileName(), QSize(info.width, info.height));
    // The script stays open: the next play shows the window again where it stopped.
    connect(m_window.get(), &PreviewWindow::closedByUser, this, &Player::pause);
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
    m_clock.start(m_frame);
    m_audio->start();
    m_lastCounted = m_frame;
    tick();
    return true;
}

void Player::pause()
{
    if (m_mode != Mode::Playing)
        return;
    m_timer.stop();
    m_audio->stop();
    m_mode = Mode::Paused;
}

void Player::close()
{
    m_timer.stop();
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
    const int last = m_script->info().num_frames - 1;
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
    if (!next.pixels().isValid()) {
        // The picture stays what it was; the message is for whoever reads the log.
        std::fprintf(stderr, "morvane-preview: frame %d: %s\n", frame, qPrintable(error));
        return;
    }
    m_window->setFrame(next.pixels(), due);
    m_onScreen = std::move(next); // lets go of the frame shown before
}

} // namespace morvane::preview
