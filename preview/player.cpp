#include "preview/player.h"

#include "preview/errorline.h"
#include "preview/positiontitle.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace morvane::preview {

namespace {

// A frame asked for by the user is waited for this long before the window goes back to its
// events: a quick frame is then painted at once, without a trip through the event loop, and a
// slow one leaves the window answering well within the tenth of a second a command may take.
constexpr int quickFrameMs = 50;
// How long an open waits for the engine to come back from what it was making for the last script.
// Longer, and it is stuck: a fresh process opens the script instead.
constexpr int openGraceMs = 250;

} // namespace

Player::Player()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    // Zero: it fires once the window system's events waiting have been handled, so that the
    // moves of a drag arriving together ask for one frame, the last.
    m_pendingTimer.setSingleShot(true);
    m_pendingTimer.setInterval(0);
    // clang-format off
    connect(&m_timer,        &QTimer::timeout,     this, &Player::tick);
    connect(&m_pendingTimer, &QTimer::timeout,     this, &Player::servePendingFrame);
    connect(&m_engine,       &Engine::opened,      this, &Player::engineOpened);
    connect(&m_engine,       &Engine::frameReady,  this, &Player::frameReady);
    connect(&m_follower,     &ScriptFollower::changed, this, &Player::followedChange);
    connect(&m_engine,       &Engine::alternateEvaluated, this, &Player::alternateEvaluated);
    // clang-format on
}

Player::~Player()
{
    close();
}

bool Player::open(const QString& path)
{
    close();
    if (m_engine.stuckAfter(openGraceMs))
        return false;
    m_opening = true;
    m_path = path;
    m_name = QFileInfo(path).fileName();
    m_engine.open(path);
    return true;
}

void Player::engineOpened()
{
    if (!m_opening)
        return; // closed since
    m_opening = false;
    const Engine::Opened opened = m_engine.openResult();
    std::optional<Engine::Made> first = m_engine.takeFrame();
    if (m_resume) {
        reopened(opened, std::move(first));
        return;
    }
    if (!opened.ok) {
        emit openFinished(false, opened.error);
        return;
    }
    m_info = opened.info;
    m_clock.setRate(m_info.fps_numerator, m_info.fps_denominator);
    m_audio = std::make_unique<AudioPlayback>(m_engine, m_info);
    connect(m_audio.get(), &AudioPlayback::lost, this, &Player::soundLost);
    makeWindow();
    m_mode = Mode::Paused;
    m_frame = 0;
    if (first)
        present(*first, false);
    showTitle();
    m_window->show();
    m_window->raise();
    m_follower.follow(m_path);
    emit openFinished(true, {});
}

void Player::makeWindow()
{
    m_window = std::make_unique<PreviewWindow>(m_name, QSize(m_info.width, m_info.height),
                                               m_info.num_frames);
    m_window->setFollowing(m_follower.isEnabled());
    PreviewWindow* window = m_window.get();
    // clang-format off
    // The script stays open: the next play shows the window again where it stopped.
    connect(window, &PreviewWindow::closedByUser,     this, &Player::pause);
    connect(window, &PreviewWindow::playPausePressed, this, &Player::playPause);
    connect(window, &PreviewWindow::movePressed,      this, &Player::move);
    connect(window, &PreviewWindow::slid,             this, &Player::requestFrame);
    connect(window, &PreviewWindow::reloadPressed,    this, &Player::reload);
    connect(window, &PreviewWindow::followingChosen,  this, &Player::setFollowing);
    connect(window, &PreviewWindow::errorChosen,      this, &Player::chooseErrorLine);
    connect(window, &PreviewWindow::originChosen,     this, &Player::chooseErrorOrigin);
    connect(window, &PreviewWindow::sourceSwitchPressed, this, &Player::switchSource);
    // clang-format on
}

bool Player::reload()
{
    if (!m_window)
        return false;
    if (m_opening) {
        m_reloadAgain = true; // the file changed again since this open read it
        return true;
    }
    // The script's own pictures come back: the source is made ready again once it is open.
    m_switchWanted = false;
    if (m_source.showingSource()) {
        m_frame = m_source.toResult(m_frame, m_resultInfo.num_frames);
        m_info = m_resultInfo;
        m_source.setShowingSource(false);
        // The reload is measured against the result's picture: only a change of its size
        // resizes the window, never the source's size it was showing.
        m_window->swapClip(QSize(m_info.width, m_info.height), m_info.num_frames);
    }
    if (!m_broken || !m_resume)
        m_resume = Resume{std::max(m_frame, 0), m_mode == Mode::Playing};
    m_follower.settle(); // F5 after typing: one reload, not this and another once quiet
    stopForReload();
    // The source made ready in the background is waited for: it ends as an open does.
    if (m_engine.stuckAfter(openGraceMs, false)) {
        m_broken = true;
        m_window->setError(
            QStringLiteral("预览引擎仍卡在上一个脚本的调用中，无法重新载入。请重新挂载。"));
        m_window->setTitle(errorTitle(m_name));
        return false;
    }
    m_opening = true;
    m_engine.open(m_path, m_resume->frame);
    return true;
}

// Nothing more is asked of the engine for the clip shown, and nothing asked so far is waited for.
void Player::stopAsking()
{
    m_timer.stop();
    m_pendingTimer.stop();
    m_pendingFrame = -1;
    if (std::exchange(m_serving, false))
        emit frameRequestServed();
    m_resumeWhenShown = false;
    m_asker = Asker::None;
}

// Everything that holds on to the script's frames or sound lets go before the engine does; the
// window keeps a copy of its picture, which stays up should the script now fail.
void Player::stopForReload()
{
    stopAsking();
    m_window->setWaitingFor(-1);
    m_window->keepPicture();
    m_onScreen.release();
    m_ahead.reset();
    m_audio.reset();
    m_mode = Mode::None;
}

void Player::reopened(const Engine::Opened& opened, std::optional<Engine::Made> first)
{
    if (std::exchange(m_reloadAgain, false)) {
        m_broken = false; // the frame to go back to stays the one before this open
        reload();
        return;
    }
    ++m_reloads;
    if (!opened.ok) {
        m_broken = true;
        m_errorLine = errorLineOf(opened.error, m_path);
        m_window->setError(opened.error);
        m_window->setTitle(errorTitle(m_name));
        emit reloadFinished(false, opened.error, m_errorLine);
        return;
    }
    const Resume resume = *std::exchange(m_resume, std::nullopt);
    m_broken = false;
    m_errorLine = -1;
    m_info = opened.info;
    m_clock.setRate(m_info.fps_numerator, m_info.fps_denominator);
    m_window->setClip(QSize(m_info.width, m_info.height), m_info.num_frames);
    m_window->setError({});
    m_mode = Mode::Paused;
    m_frame = std::clamp(resume.frame, 0, lastFrame());
    if (first) {
        m_frame = first->number;
        present(*first, false);
    }
    showTitle();
    // The picture first: the sound's output takes a while to set up, and is needed only to play.
    m_audio = std::make_unique<AudioPlayback>(m_engine, m_info);
    connect(m_audio.get(), &AudioPlayback::lost, this, &Player::soundLost);
    if (resume.playing) {
        m_audio->seekToFrame(m_frame);
        m_mode = Mode::Playing;
        runFrom(m_frame);
    }
    emit reloadFinished(true, {}, -1);
}

void Player::chooseErrorLine()
{
    if (m_errorLine > 0)
        emit errorLineChosen(m_errorLine);
}

void Player::chooseErrorOrigin()
{
    if (m_errorLine > 0)
        emit errorOriginChosen(m_errorLine);
}

void Player::followedChange()
{
    // A window the user closed is not brought back by a key typed in the pane.
    if (m_window && m_window->isVisible())
        reload();
}

void Player::setFollowing(bool on)
{
    m_follower.setEnabled(on);
    if (m_window)
        m_window->setFollowing(on);
}

void Player::setErrorOrigin(const QString& origin)
{
    if (m_broken && m_window)
        m_window->setError(m_window->error(), origin);
}

Mode Player::mode() const
{
    // Reopening, the player is still what it was for whoever asks.
    if (m_opening && m_resume)
        return m_resume->playing ? Mode::Playing : Mode::Paused;
    return m_mode;
}

bool Player::play(QString* error)
{
    if (m_opening && m_resume) {
        m_resume->playing = true; // once the script is open again
        return true;
    }
    if (m_broken) {
        *error = QStringLiteral("脚本有错误，改正后才能播放");
        return false;
    }
    if (m_mode == Mode::None) {
        *error = QStringLiteral("没有打开的脚本");
        return false;
    }
    if (m_mode == Mode::Playing)
        return true;
    if (!m_window->isVisible()) {
        m_window->show();
        m_window->raise();
    }
    if (m_mode == Mode::Stopped) {
        m_mode = Mode::Playing;
        seek(0);
        return true;
    }
    m_mode = Mode::Playing;
    if (m_asker == Asker::User) {
        m_resumeWhenShown = true; // from the frame asked for, once it is there
        return true;
    }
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
    if (m_resume)
        m_resume->playing = false;
    if (m_mode != Mode::Playing)
        return;
    m_timer.stop();
    m_audio->stop();
    m_mode = Mode::Paused;
    m_resumeWhenShown = false;
    m_ahead.reset();
    if (m_asker == Asker::Playing) {
        m_engine.cancelFrames();
        m_asker = Asker::None;
    }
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
    } else {
        m_mode = Mode::Paused;
    }
    m_ahead.reset();
    const int target = std::clamp(frame, 0, lastFrame());
    m_audio->seekToFrame(target);
    m_resumeWhenShown = playing;
    m_frame = target;
    ask(target, Asker::User);
    awaitAsked(target);
    return true;
}

// The frame the user asked for, shown when it comes within a moment.
void Player::awaitAsked(int target)
{
    // A frame made for playing, or on the way, may come first.
    const QDeadlineTimer quick(quickFrameMs, Qt::PreciseTimer);
    while (m_asker == Asker::User && !quick.hasExpired()) {
        std::optional<Engine::Made> made =
            m_engine.waitForFrame(static_cast<int>(quick.remainingTime()));
        if (!made)
            break;
        frameMade(std::move(*made));
    }
    // The title follows the picture (two requests to the window system and two events back,
    // which the picture need not wait for), or names the frame being made when it is slow.
    if (m_asker == Asker::User) {
        m_window->setWaitingFor(target);
        showTitle();
    }
}

void Player::ask(int frame, Asker asker)
{
    const quint64 request = m_engine.requestFrame(frame);
    if (asker == Asker::User && m_asker != Asker::User)
        m_userSince = request;
    m_asker = asker;
    m_lastRequest = request;
}

void Player::frameReady()
{
    // A signal from before an open: what the engine holds now is the open's first frame, which
    // engineOpened takes.
    if (m_opening)
        return;
    if (std::optional<Engine::Made> made = m_engine.takeFrame())
        frameMade(std::move(*made));
}

void Player::frameMade(Engine::Made made)
{
    if (m_mode == Mode::None || m_asker == Asker::None)
        return;
    // A frame finished before the last request was made still says it is the latest; one that
    // playing asked for, not yet taken when a seek came, must not pass for the seek's.
    if (!made.latest || made.request != m_lastRequest) {
        // Made while the user asked for another: shown on the way there, as the picture of a
        // drag moves on, but what was asked for is still to come.
        if (m_asker == Asker::User && made.request >= m_userSince) {
            present(made, false);
            m_window->setWaitingFor(m_frame);
        }
        return;
    }
    const Asker asker = std::exchange(m_asker, Asker::None);
    if (asker == Asker::Playing) {
        m_ahead = std::move(made);
        tick();
        return;
    }
    present(made, false);
    m_frame = made.number;
    showTitle();
    if (std::exchange(m_resumeWhenShown, false))
        runFrom(m_frame);
    if (std::exchange(m_serving, false))
        emit frameRequestServed();
}

void Player::present(Engine::Made& made, bool due)
{
    if (made.frame.pixels().isValid()) {
        m_window->setFrame(made.frame.pixels(), made.number, due, made.frame.native());
        m_onScreen = std::move(made.frame); // lets go of the frame shown before
        m_shown = made.number;
    } else {
        // The picture stays what it was; the message is for whoever reads the log.
        m_window->setWaitingFor(-1);
        std::fprintf(stderr, "morvane-preview: frame %d: %s\n", made.number,
                     qPrintable(made.error));
    }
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
    const int frame = std::exchange(m_pendingFrame, -1);
    if (frame < 0)
        return;
    m_serving = true;
    if (!seek(frame) && std::exchange(m_serving, false))
        emit frameRequestServed();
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
    // A second as a whole number of frames, so that going back and on again returns exactly.
    const int second =
        std::max(1, static_cast<int>((m_info.fps_numerator + m_info.fps_denominator / 2) /
                                     std::max(m_info.fps_denominator, 1u)));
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
    m_source.forget();
    m_switchWanted = false;
    m_follower.follow({});
    m_resume.reset();
    m_broken = false;
    m_reloadAgain = false;
    m_errorLine = -1;
    m_reloads = 0;
    m_timer.stop();
    m_pendingTimer.stop();
    m_pendingFrame = -1;
    m_opening = false;
    m_serving = false;
    m_resumeWhenShown = false;
    m_asker = Asker::None;
    m_message.reset();
    m_window.reset();     // before the frame whose pixels it shows
    m_onScreen.release(); // before the script whose environment made it
    m_ahead.reset();
    m_audio.reset();
    m_engine.close();
    m_mode = Mode::None;
    m_frame = -1;
    m_shown = -1;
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
    if (m_mode != Mode::Playing || m_resumeWhenShown)
        return;
    const int last = lastFrame();
    const int clockFrame = dueFrame();
    const int due = std::min(clockFrame, last);
    if (due > m_lastCounted) {
        m_framesDue += due - m_lastCounted;
        m_lastCounted = due;
    }
    if (m_ahead && m_ahead->number <= due) {
        present(*m_ahead, true);
        m_frame = m_ahead->number;
        m_ahead.reset();
        // A few times a second, as a clock's readout moves: a new title is two requests to the
        // window system and two events back, about as much as painting a small frame.
        if (!m_titleShown.isValid() || m_titleShown.elapsed() >= playingTitleEveryMs)
            showTitle();
    }
    // The next frame is made while this one is on screen; when making falls behind, the one
    // due then is made next, and those between are skipped.
    if (!m_ahead && m_asker == Asker::None && m_frame < last)
        ask(std::max(m_frame + 1, due), Asker::Playing);
    // The last frame's sound plays out before both stop.
    const bool sounding = m_audio->isRunning();
    if (m_frame >= last && (!sounding || clockFrame > last)) {
        m_mode = Mode::Stopped;
        m_audio->stop();
        showTitle();
        return;
    }
    if (m_ahead)
        m_timer.start(static_cast<int>(msecsUntil(m_ahead->number)));
    else if (m_asker == Asker::None)
        m_timer.start(static_cast<int>(msecsUntil(m_frame + 1)));
    // Else the frame under way calls again when it comes.
}

int Player::dueFrame() const
{
    if (!m_audio->isRunning())
        return m_clock.dueFrame();
    return static_cast<int>(m_audio->clockMicros() * m_info.fps_numerator /
                            (static_cast<qint64>(m_info.fps_denominator) * 1000000));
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

void Player::showTitle()
{
    if (!m_window)
        return;
    m_window->setTitle(positionTitle(m_source.titleName(m_name), m_frame, m_info.num_frames,
                                     m_info.fps_numerator, m_info.fps_denominator));
    m_titleShown.start();
}

bool Player::setSource(const QString& argument, QString* error)
{
    SourceSwitch told;
    if (!told.take(argument, error))
        return false;
    m_switchWanted = false;
    if (m_source.showingSource() && m_window) {
        // Back to the picture the source stood on, by the Trim it was shown with.
        showClip(false);
        // The source's frames go before the engine lets go of the clip that made them.
        m_window->keepPicture();
        m_onScreen.release();
        m_ahead.reset();
    }
    m_source = told;
    m_engine.setAlternate(m_source.text());
    showTitle();
    return true;
}

void Player::switchSource()
{
    if (!m_window || m_mode == Mode::None || m_opening || m_broken)
        return;
    if (m_source.known() != SourceSwitch::Known::Source) {
        m_window->setNote(m_source.refusal());
        return;
    }
    if (m_source.showingSource()) {
        showClip(false);
        return;
    }
    const Engine::Alternate alternate = m_engine.alternate();
    switch (alternate.state) {
    case Engine::Alternate::State::Ready:
        m_switchWanted = false;
        m_window->setNote({});
        showClip(true);
        return;
    case Engine::Alternate::State::Waiting:
        // Made ready behind the script's frames: shown as soon as it is.
        m_switchWanted = true;
        m_window->setNote(QStringLiteral("正在打开源视频…"));
        return;
    case Engine::Alternate::State::Failed:
        m_window->setNote(QStringLiteral("源视频无法打开：") + alternate.error);
        return;
    case Engine::Alternate::State::None:
        return;
    }
}

void Player::alternateEvaluated()
{
    if (std::exchange(m_switchWanted, false) && !m_source.showingSource())
        switchSource();
}

// The other clip at the same picture, playing on if this one played. The window keeps its place,
// size and zoom: the user compares the two pictures where they stand, and a switch costs no
// resize (a new image and a round trip to the window system, longer than a quick frame).
void Player::showClip(bool source)
{
    const bool playing = m_mode == Mode::Playing;
    const AVS_VideoInfo info = source ? m_engine.alternate().info : m_resultInfo;
    const int target = source ? m_source.toSource(m_frame, info.num_frames)
                              : m_source.toResult(m_frame, info.num_frames);
    stopAsking();
    m_ahead.reset();
    m_audio.reset();
    if (source)
        m_resultInfo = m_info;
    m_engine.selectAlternate(source);
    m_source.setShowingSource(source);
    m_info = info;
    m_clock.setRate(m_info.fps_numerator, m_info.fps_denominator);
    m_mode = Mode::Paused;
    m_frame = target;
    // The sound's output is set up after the picture.
    ask(target, Asker::User);
    m_window->swapClip(QSize(m_info.width, m_info.height), m_info.num_frames);
    awaitAsked(target);
    if (m_asker != Asker::User)
        showTitle();
    m_audio = std::make_unique<AudioPlayback>(m_engine, m_info);
    connect(m_audio.get(), &AudioPlayback::lost, this, &Player::soundLost);
    m_audio->seekToFrame(target);
    if (playing) {
        QString unused;
        play(&unused);
    }
}

} // namespace morvane::preview
