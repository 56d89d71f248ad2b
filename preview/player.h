#pragma once

#include "preview/audioplayback.h"
#include "preview/avslibrary.h"
#include "preview/avsscript.h"
#include "preview/messagewindow.h"
#include "preview/playbackclock.h"
#include "preview/previewwindow.h"
#include "preview/protocol.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

namespace morvane::preview {

// Plays one script at a time in its own window, at the clip's frame rate, with its sound when it
// has any. Frames come due on the sound's clock while there is sound, else on the wall clock;
// when fetching and painting fall behind, the player skips to the frame due rather than drifting
// late or making the sound wait. The window's keys and slider move through the clip.
class Player : public QObject
{
    Q_OBJECT

public:
    Player();
    ~Player() override;

    // Closes what is open, then opens `path` paused on its first frame. After a failure nothing
    // is open and `error` says why.
    bool open(const QString& path, QString* error);
    // Plays on from the frame on screen; from the first frame once the end was reached.
    bool play(QString* error);
    void pause();
    void close();
    // Shows `frame`, kept within the clip, with the sound to go on from there. Playing goes on
    // from it; a clip that had reached its end is paused there. False when nothing is open.
    bool seek(int frame);
    // Asks for `frame` as a slider drag does: it is shown once the events waiting are handled,
    // and a later request before then takes its place, so that a drag never queues frames.
    void requestFrame(int frame);
    // A frame asked for by requestFrame() is still to be shown; frameRequestServed() follows.
    bool frameRequested() const { return m_pendingFrame >= 0; }
    // Closes what is open and shows `text`, why a script failed, in a window titled `title`.
    void showError(const QString& title, const QString& text);

    Mode mode() const { return m_mode; }
    int frame() const { return m_frame; } // on screen; -1 when nothing is open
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
    void frameRequestServed();

private:
    void tick();
    void playPause();
    void move(Move move, bool repeated);
    int moveTarget(Move move, int from) const;
    void servePendingFrame();
    void runFrom(int frame);
    int lastFrame() const { return m_script->info().num_frames - 1; }
    int dueFrame() const;
    qint64 msecsUntil(int frame) const;
    void soundLost();
    void show(int frame, bool due);
    void showTitle();

    AvsLibrary m_library;
    std::unique_ptr<AvsScript> m_script;
    std::unique_ptr<AudioPlayback> m_audio; // released before the script it reads
    std::unique_ptr<PreviewWindow> m_window;
    std::unique_ptr<MessageWindow> m_message;
    AvsFrame m_onScreen; // held while the window shows its pixels
    PlaybackClock m_clock;
    QTimer m_timer;
    QTimer m_pendingTimer;      // serves m_pendingFrame once the events waiting are handled
    QElapsedTimer m_titleShown; // since the title last changed
    static constexpr int playingTitleEveryMs = 200;
    QString m_name; // the script's file name, first in the window's title
    Mode m_mode = Mode::None;
    int m_frame = -1;
    int m_pendingFrame = -1;
    int m_lastCounted = 0; // the latest frame already counted as due
    qint64 m_framesDue = 0;
};

} // namespace morvane::preview
