#pragma once

#include "preview/audioplayback.h"
#include "preview/engine.h"
#include "preview/messagewindow.h"
#include "preview/playbackclock.h"
#include "preview/previewwindow.h"
#include "preview/protocol.h"
#include "preview/scriptfollower.h"
#include "preview/sourceswitch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

namespace morvane::preview {

// Plays one script at a time in its own window, at the clip's frame rate, with its sound when it
// has any. The engine makes the frames and the sound on its own thread; the player asks for them
// and shows them as they come, so the window answers whatever the engine is doing. Frames come due
// on the sound's clock while there is sound, else on the wall clock; when making and painting
// fall behind, the player skips to the frame due rather than drifting late or making the sound
// wait. The window's keys and slider move through the clip.
class Player : public QObject
{
    Q_OBJECT

public:
    Player();
    ~Player() override;

    // Closes what is open, then opens `path`; openFinished() follows, with the clip paused on its
    // first frame, or nothing open and why. False, and nothing started, when the engine is still
    // stuck in a call for what was open: only a fresh process can open anything now.
    bool open(const QString& path);
    // Plays on from the frame on screen; from the first frame once the end was reached.
    bool play(QString* error);
    void pause();
    void close();
    // Whether the engine is still inside a call `graceMs` from now, for a script closed already.
    bool engineStuck(int graceMs) { return m_engine.stuckAfter(graceMs); }
    // Goes to `frame`, kept within the clip, with the sound to go on from there. Playing goes on
    // from it once it is shown; a clip that had reached its end is paused there. False when
    // nothing is open.
    bool seek(int frame);
    // Asks for `frame` as a slider drag does: it is asked for once the events waiting are
    // handled, and a later request before then takes its place, so that a drag never queues
    // frames.
    void requestFrame(int frame);
    // A frame asked for by requestFrame() is still to be shown; frameRequestServed() follows.
    bool frameRequested() const { return m_pendingFrame >= 0 || m_serving; }
    // Closes what is open and shows `text`, why a script failed, in a window titled `title`.
    void showError(const QString& title, const QString& text);

    // Opens the script shown in the picture window again and goes back to the frame it stood on
    // (the last one, when the clip became shorter), playing on if it was playing; reloadFinished()
    // follows. A script that fails leaves the last good picture on screen with the engine's
    // message over it, until a reload opens it cleanly. False when no window shows a script, or
    // the engine is still stuck in the last one.
    bool reload();
    // Whether a change of the script file, once it is quiet, reloads it. On from the start.
    void setFollowing(bool on);
    bool following() const { return m_follower.isEnabled(); }
    // The line of the script that the failed reload's message names, -1 for none.
    int errorLine() const { return m_errorLine; }
    // Reloads finished, cleanly or not, since the script was opened.
    int reloadsFinished() const { return m_reloads; }
    // Says under the error where its line came from in the form; nothing while no error shows.
    void setErrorOrigin(const QString& origin);
    // What the main program says of the open script's source (`source`); the source, when given,
    // is made ready in the background, so that the switch costs one frame. The window goes back
    // to the result first when it shows a source that is no longer the script's.
    bool setSource(const QString& argument, QString* error);
    // Shows the source alone in place of the result, or the result again, at the same picture
    // and in the same place on screen; when the pane holds a hand-edited script (or the source
    // fails) the window says why instead.
    void switchSource();
    bool showingSource() const { return m_source.showingSource(); }

    Mode mode() const;
    int frameShown() const { return m_shown; } // on screen; -1 when nothing is
    std::optional<QRgb> pixel(int x, int y) const;
    // Frames painted as playing reached them, against frames that came due while playing.
    qint64 framesShown() const;
    qint64 framesDue() const { return m_framesDue; }
    // The clip's sound, null when nothing is open.
    const AudioPlayback* audio() const { return m_audio.get(); }
    bool windowShown() const { return m_window && m_window->isVisible(); }
    // Closes the window the way its close button does, for tests; false when nothing is open.
    bool closeWindow();
    // The picture window, or the error's; null when neither is open.
    QWindow* window() const;
    PreviewWindow* pictureWindow() const { return m_window.get(); }
    // The error shown in place of the pictures, empty when none is.
    QString errorShown() const { return m_message ? m_message->text() : QString(); }

signals:
    void openFinished(bool ok, const QString& error);
    void frameRequestServed();
    // `line`: the line of the script the error names, -1 for none.
    void reloadFinished(bool ok, const QString& error, int line);
    // The user chose the error, or the line naming where it came from.
    void errorLineChosen(int line);
    void errorOriginChosen(int line);

private:
    // Who asked the engine for the frame under way.
    enum class Asker { None, User, Playing };

    void engineOpened();
    void reopened(const Engine::Opened& opened, std::optional<Engine::Made> first);
    void makeWindow();
    void stopAsking();
    void stopForReload();
    void followedChange();
    void chooseErrorLine();
    void chooseErrorOrigin();
    void frameReady();
    void frameMade(Engine::Made made);
    void ask(int frame, Asker asker);
    void awaitAsked(int target);
    void present(Engine::Made& made, bool due);
    void tick();
    void playPause();
    void move(Move move, bool repeated);
    int moveTarget(Move move, int from) const;
    void servePendingFrame();
    void runFrom(int frame);
    int lastFrame() const { return m_info.num_frames - 1; }
    int dueFrame() const;
    qint64 msecsUntil(int frame) const;
    void soundLost();
    void showTitle();
    void alternateEvaluated();
    void showClip(bool source);

    // Where a reload goes back to; kept while the script fails to open, for the next reload.
    struct Resume
    {
        int frame = 0;
        bool playing = false;
    };

    Engine m_engine;
    ScriptFollower m_follower;
    QString m_path;
    std::optional<Resume> m_resume;
    bool m_broken = false;      // the last reload failed: the window shows the picture before it
    bool m_reloadAgain = false; // the file changed while a reload was opening it
    int m_errorLine = -1;
    int m_reloads = 0;
    AVS_VideoInfo m_info{};
    std::unique_ptr<AudioPlayback> m_audio;
    std::unique_ptr<PreviewWindow> m_window;
    std::unique_ptr<MessageWindow> m_message;
    AvsFrame m_onScreen;                 // held while the window shows its pixels
    std::optional<Engine::Made> m_ahead; // made for playing, shown when its time comes
    PlaybackClock m_clock;
    QTimer m_timer;
    QTimer m_pendingTimer;      // serves m_pendingFrame once the events waiting are handled
    QElapsedTimer m_titleShown; // since the title last changed
    static constexpr int playingTitleEveryMs = 200;
    QString m_name; // the script's file name, first in the window's title
    Mode m_mode = Mode::None;
    bool m_opening = false;
    Asker m_asker = Asker::None;
    quint64 m_userSince = 0;        // the first of the user's requests still unanswered
    quint64 m_lastRequest = 0;      // only its frame answers m_asker
    bool m_resumeWhenShown = false; // a seek while playing: playing goes on from its frame
    bool m_serving = false;         // the drag's frame is asked for, not yet shown
    int m_frame = -1;
    int m_shown = -1;
    int m_pendingFrame = -1;
    int m_lastCounted = 0; // the latest frame already counted as due
    qint64 m_framesDue = 0;
    SourceSwitch m_source;
    AVS_VideoInfo m_resultInfo{}; // the script's clip, while the source's shows
    bool m_switchWanted = false;  // the key came while the source was still being made ready
};

} // namespace morvane::preview
