#include "tunes/platformtuneplayer.h"

#include "tunes/fluidtuneplayer.h"
#include "tunes/midioutplayer.h"

namespace morvane {

// Every Windows has a General MIDI synthesizer of its own; elsewhere FluidSynth and a SoundFont
// play the tunes.
std::shared_ptr<TunePlayer> platformTunePlayer()
{
#ifdef Q_OS_WIN
    return std::make_shared<MidiOutTunePlayer>(windowsMidiOutput());
#else
    return std::make_shared<FluidTunePlayer>();
#endif
}

} // namespace morvane
