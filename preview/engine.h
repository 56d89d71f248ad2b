#pragma once

#include "preview/avslibrary.h"
#include "preview/avsscript.h"
#include "preview/samplelayout.h"
#include "preview/soundbuffer.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace morvane::preview {

// AviSynth on a thread of its own. A frame may take seconds (a heavy filter chain, a source
// seeking far), and the thread that owns the window and reads the commands must never wait for
// one: it asks here and goes on, and the answer comes as a signal. The engine makes one thing at
// a time, as AviSynth wants its calls: opening, then frames, and the sound ahead of the output.
class Engine : public QObject
{
    Q_OBJECT

public:
    // The clip an open gave, or why it gave none.
    struct Opened
    {
        bool ok = false;
        QString error;
        AVS_VideoInfo info{};
    };
    // A frame the engine made: its pixels, or why it has none.
    struct Made
    {
        int number = -1;
        AvsFrame frame;
        QString error;
        quint64 request = 0; // requestFrame()'s number for it
        bool latest = true;  // no frame was asked for while it was being made
    };

    Engine();
    // Waits for the call under way; a caller that must not wait asks stuckAfter() first.
    ~Engine() override;

    // Lets go of what was open and opens `path`, and, when that works, makes frame `first` (kept
    // within the clip): opened() follows, with openResult() and the frame from takeFrame(). A
    // reload asks for the frame it stood on, rather than make the first one only to drop it.
    void open(const QString& path, int first = 0);
    Opened openResult() const;
    // Lets go of the script once the call under way returns. Frames handed out go first.
    void close();

    // Asks for frame `n`, in place of a request still waiting; one under way is finished and
    // handed out too, not `latest`. Frames come through frameReady() and takeFrame(). Returns the
    // request's number, which grows with every request.
    quint64 requestFrame(int n);
    // No frame asked for so far is handed out.
    void cancelFrames();
    std::optional<Made> takeFrame();
    // As takeFrame(), waiting up to `timeoutMs` for the frame asked for: a frame that comes
    // quickly is shown without a trip through the event loop.
    std::optional<Made> waitForFrame(int timeoutMs);

    // Whether a call into AviSynth is still under way `graceMs` from now. With
    // `evaluatingIsStuck` false, evaluating the alternate clip is not: what is asked next waits
    // for it to end, as it would for an open.
    bool stuckAfter(int graceMs, bool evaluatingIsStuck = true);

    // A second clip for the same pictures, shown in place of the script's at the user's switch:
    // `text` evaluated once the script is open and the engine has nothing else to do, and kept
    // until another text, a close or an open (which evaluates the text again after it). An empty
    // text drops it. Frames come from the script again; any frame of the clip dropped must have
    // been let go of first. alternateEvaluated() follows.
    void setAlternate(const QByteArray& text);
    struct Alternate
    {
        enum class State { None, Waiting, Ready, Failed };
        State state = State::None;
        AVS_VideoInfo info{};
        QString error;
    };
    Alternate alternate() const;
    // Frames and sound come from the alternate clip (when it is ready) or from the script's from
    // now on; no frame asked for so far is handed out.
    void selectAlternate(bool on);

    // The sound, made ahead of the output from `sample` on, in `layout`'s output format.
    void startSound(const SampleLayout& layout, qint64 sample);
    void stopSound();
    // Up to `frames` sample frames of the sound made ahead; fewer, or none, while the engine
    // has not made them yet.
    qint64 readSound(char* out, qint64 frames);

signals:
    // Emitted from the engine's thread; connected receivers of the window's thread run there.
    void opened();
    void frameReady();
    void alternateEvaluated();

private:
    void run();
    void openScript(std::unique_lock<std::mutex>& lock, const QString& path, int firstFrame);
    void makeFrame(std::unique_lock<std::mutex>& lock);
    void makeSound(std::unique_lock<std::mutex>& lock);
    void evaluateAlternate(std::unique_lock<std::mutex>& lock);
    AvsScript* selectedScript() const;
    // Called with m_lock held. No frame or sound asked for so far is made or handed out, and
    // both come from the script's own clip again.
    void dropAsked();
    // The alternate's state before its text is evaluated: waiting for it, or none for no text.
    void awaitAlternate();
    bool hasWork() const;
    bool soundWanted(qint64 below) const;

    mutable std::mutex m_lock;
    std::condition_variable m_wake; // the engine waits on it for work
    std::condition_variable m_done; // the window's thread waits on it for a frame, or for a call
    // Guarded by m_lock:
    bool m_quit = false;
    bool m_closeAsked = false;
    bool m_openAsked = false;
    QString m_openPath;
    int m_openFirst = 0;
    Opened m_opened;
    int m_wanted = -1;      // the frame to make next, -1 for none
    quint64 m_requests = 0; // frames asked for so far
    quint64 m_cancels = 0;  // cancels, closes and opens so far: a frame made before one is dropped
    std::optional<Made> m_made;
    bool m_inCall = false;     // the engine is inside AviSynth
    bool m_waiting = false;    // the window's thread waits for a frame: no signal needed
    bool m_scriptOpen = false; // m_script holds a script, as the other thread may ask
    bool m_soundOn = false;
    SampleLayout m_layout;
    SoundBuffer m_sound;
    QByteArray m_alternateText;
    bool m_alternateAsked = false; // the text is still to be evaluated for the script open
    bool m_evaluating = false;
    bool m_selected = false; // frames and sound come from the alternate
    Alternate m_alternateState;
    // The engine thread's own:
    AvsLibrary m_library;
    std::unique_ptr<AvsScript> m_script;
    std::unique_ptr<AvsScript> m_alternate;

    std::thread m_thread; // last: started once everything it reads is there
};

} // namespace morvane::preview
