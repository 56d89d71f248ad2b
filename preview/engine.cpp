#include "preview/engine.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace morvane::preview {

namespace {

// Sample frames made at a time: about 85 ms at 48 kHz, a few output periods.
constexpr qint64 soundBlockFrames = 4096;

// How far the sound is made ahead of the output, in sample frames of `rate`. Below the low mark
// the sound comes before a frame, so that playing a slow clip skips pictures, not sound.
qint64 soundAhead(int rate)
{
    return std::max<qint64>(rate / 2, soundBlockFrames);
}
qint64 soundLow(int rate)
{
    return std::max<qint64>(rate / 8, 1);
}

} // namespace

Engine::Engine() : m_thread([this] { run(); }) {}

Engine::~Engine()
{
    {
        const std::lock_guard lock(m_lock);
        m_quit = true;
        m_made.reset();
    }
    m_wake.notify_all();
    m_thread.join();
}

void Engine::open(const QString& path, int first)
{
    {
        const std::lock_guard lock(m_lock);
        m_openAsked = true;
        m_openPath = path;
        m_openFirst = first;
        m_opened = {};
        dropAsked();
        m_alternateAsked = !m_alternateText.isEmpty();
        awaitAlternate();
    }
    m_wake.notify_all();
}

Engine::Opened Engine::openResult() const
{
    const std::lock_guard lock(m_lock);
    return m_opened;
}

void Engine::close()
{
    {
        const std::lock_guard lock(m_lock);
        m_closeAsked = true;
        m_openAsked = false;
        dropAsked();
        m_alternateText.clear();
        m_alternateAsked = false;
        m_alternateState = {};
    }
    m_wake.notify_all();
}

quint64 Engine::requestFrame(int n)
{
    quint64 request = 0;
    {
        const std::lock_guard lock(m_lock);
        m_wanted = n;
        request = ++m_requests;
    }
    m_wake.notify_all();
    return request;
}

void Engine::cancelFrames()
{
    const std::lock_guard lock(m_lock);
    m_wanted = -1;
    ++m_cancels;
    m_made.reset();
}

std::optional<Engine::Made> Engine::takeFrame()
{
    const std::lock_guard lock(m_lock);
    return std::exchange(m_made, std::nullopt);
}

std::optional<Engine::Made> Engine::waitForFrame(int timeoutMs)
{
    std::unique_lock lock(m_lock);
    // Waited for here, the frame needs no signal through the event loop: one wake-up fewer. Not
    // spun for: the engine is woken on this processor as often as not, and would wait for the
    // spin to end.
    m_waiting = true;
    m_done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                    [this] { return m_made.has_value() || (m_wanted < 0 && !m_inCall); });
    // From here on a frame made is signalled again; one made before is taken now.
    m_waiting = false;
    return std::exchange(m_made, std::nullopt);
}

bool Engine::stuckAfter(int graceMs, bool evaluatingIsStuck)
{
    std::unique_lock lock(m_lock);
    const auto done = [&] { return !m_inCall || (m_evaluating && !evaluatingIsStuck); };
    m_done.wait_for(lock, std::chrono::milliseconds(graceMs), done);
    return !done();
}

void Engine::setAlternate(const QByteArray& text)
{
    {
        const std::lock_guard lock(m_lock);
        m_alternateText = text;
        m_alternateAsked = true; // an empty text drops the clip there, on the engine's thread
        awaitAlternate();
        if (m_selected)
            dropAsked();
    }
    m_wake.notify_all();
}

Engine::Alternate Engine::alternate() const
{
    const std::lock_guard lock(m_lock);
    return m_alternateState;
}

void Engine::selectAlternate(bool on)
{
    const std::lock_guard lock(m_lock);
    dropAsked();
    m_selected = on && m_alternateState.state == Alternate::State::Ready;
}

void Engine::dropAsked()
{
    m_wanted = -1;
    ++m_cancels;
    m_made.reset();
    m_soundOn = false;
    m_selected = false;
}

void Engine::awaitAlternate()
{
    m_alternateState = {};
    if (!m_alternateText.isEmpty())
        m_alternateState.state = Alternate::State::Waiting;
}

// The engine's thread's own: the pointers change only there.
AvsScript* Engine::selectedScript() const
{
    return m_selected && m_alternate ? m_alternate.get() : m_script.get();
}

void Engine::startSound(const SampleLayout& layout, qint64 sample)
{
    {
        const std::lock_guard lock(m_lock);
        m_layout = layout;
        m_sound.reset(sample, layout.format.bytesPerFrame());
        m_soundOn = layout.isValid();
    }
    m_wake.notify_all();
}

void Engine::stopSound()
{
    const std::lock_guard lock(m_lock);
    m_soundOn = false;
}

qint64 Engine::readSound(char* out, qint64 frames)
{
    qint64 read = 0;
    bool wake = false;
    {
        const std::lock_guard lock(m_lock);
        if (!m_soundOn)
            return 0;
        read = m_sound.read(out, frames);
        wake = soundWanted(soundAhead(m_layout.format.sampleRate()));
    }
    if (wake)
        m_wake.notify_all();
    return read;
}

bool Engine::soundWanted(qint64 below) const
{
    return m_soundOn && m_scriptOpen && m_sound.buffered() < below;
}

bool Engine::hasWork() const
{
    return m_quit || m_closeAsked || m_openAsked || m_wanted >= 0 ||
           (m_alternateAsked && m_scriptOpen) ||
           soundWanted(soundAhead(m_layout.format.sampleRate()));
}

void Engine::run()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return hasWork(); });
        if (m_quit)
            break;
        if (m_closeAsked || m_openAsked) {
            const bool openToo = m_openAsked;
            m_closeAsked = m_openAsked = false;
            m_scriptOpen = false;
            m_inCall = true;
            lock.unlock();
            m_alternate.reset();
            m_script.reset();
            lock.lock();
            m_inCall = false;
            if (openToo)
                openScript(lock, m_openPath, m_openFirst);
            m_done.notify_all();
        } else if (soundWanted(soundLow(m_layout.format.sampleRate()))) {
            makeSound(lock);
        } else if (m_wanted >= 0) {
            makeFrame(lock);
        } else if (m_alternateAsked && m_scriptOpen) {
            // Only now: the picture the user asked for first, the clip to switch to once idle.
            evaluateAlternate(lock);
        } else {
            makeSound(lock);
        }
    }
    lock.unlock();
    m_alternate.reset();
    m_script.reset();
}

void Engine::openScript(std::unique_lock<std::mutex>& lock, const QString& path, int firstFrame)
{
    m_inCall = true;
    lock.unlock();
    Opened result;
    std::optional<Made> first;
    auto script = std::make_unique<AvsScript>(m_library.api());
    if (m_library.load(&result.error) && script->open(path, &result.error)) {
        result.ok = true;
        result.info = script->info();
        first.emplace();
        first->number = std::clamp(firstFrame, 0, std::max(result.info.num_frames - 1, 0));
        first->frame = script->frame(first->number, &first->error);
        m_script = std::move(script);
    }
    lock.lock();
    m_inCall = false;
    m_scriptOpen = m_script != nullptr;
    if (m_closeAsked || m_openAsked)
        return; // a close or another open came meanwhile: this one is over unseen
    m_opened = result;
    m_made = std::move(first);
    emit opened();
}

void Engine::makeFrame(std::unique_lock<std::mutex>& lock)
{
    const int n = m_wanted;
    const quint64 request = m_requests;
    const quint64 cancels = m_cancels;
    AvsScript* script = selectedScript();
    m_wanted = -1;
    m_inCall = true;
    lock.unlock();
    Made made;
    made.number = n;
    made.request = request;
    if (script)
        made.frame = script->frame(n, &made.error);
    else
        made.error = QStringLiteral("没有打开的脚本");
    lock.lock();
    m_inCall = false;
    made.latest = request == m_requests;
    if (cancels != m_cancels) {
        // No longer wanted: dropped here, released outside the lock.
        lock.unlock();
        m_done.notify_all();
        made = {};
        lock.lock();
        return;
    }
    m_made = std::move(made);
    const bool signal = !m_waiting;
    // Told outside the lock, which the waiting thread wants at once.
    lock.unlock();
    m_done.notify_all();
    if (signal)
        emit frameReady();
    lock.lock();
}

void Engine::makeSound(std::unique_lock<std::mutex>& lock)
{
    const SampleLayout layout = m_layout;
    const qint64 from = m_sound.fillFrom();
    const int frameBytes = layout.format.bytesPerFrame();
    AvsScript* script = selectedScript();
    // Without a clip (one that failed to reopen), silence.
    const qint64 samples = script ? script->info().num_audio_samples : 0;
    m_inCall = true;
    lock.unlock();
    QByteArray pcm(soundBlockFrames * frameBytes, '\0');
    // Past the clip's sound, and where AviSynth fails, comes silence, so that the sound's clock
    // runs on as long as the pictures.
    const qint64 inClip = std::clamp<qint64>(samples - from, 0, soundBlockFrames);
    if (inClip > 0) {
        const bool direct =
            layout.sourceType == avsSampleInt16 || layout.sourceType == avsSampleFloat;
        QByteArray scratch;
        char* target = pcm.data();
        if (!direct) {
            scratch.resize(inClip * layout.sourceFrameBytes());
            target = scratch.data();
        }
        if (!script->audio(target, from, inClip))
            std::memset(pcm.data(), 0, static_cast<size_t>(inClip * frameBytes));
        else if (!direct)
            convertSamples(layout, scratch.constData(), inClip, pcm.data());
    }
    lock.lock();
    m_inCall = false;
    m_done.notify_all();
    m_sound.append(from, pcm);
}

void Engine::evaluateAlternate(std::unique_lock<std::mutex>& lock)
{
    const QByteArray text = m_alternateText;
    m_alternateAsked = false;
    m_inCall = true;
    m_evaluating = true;
    lock.unlock();
    m_alternate.reset(); // the player let go of its frames before it gave another text
    Alternate result;
    std::unique_ptr<AvsScript> script;
    if (!text.isEmpty()) {
        script = std::make_unique<AvsScript>(m_library.api());
        if (script->evaluate(text, &result.error)) {
            result.state = Alternate::State::Ready;
            result.info = script->info();
        } else {
            result.state = Alternate::State::Failed;
            script.reset();
        }
    }
    lock.lock();
    m_inCall = false;
    m_evaluating = false;
    m_done.notify_all();
    if (m_alternateAsked || m_closeAsked || m_openAsked) {
        // Another text, a close or an open came meanwhile: this clip is not wanted.
        lock.unlock();
        script.reset();
        lock.lock();
        return;
    }
    m_alternate = std::move(script);
    m_alternateState = result;
    if (result.state != Alternate::State::None)
        emit alternateEvaluated();
}

} // namespace morvane::preview
