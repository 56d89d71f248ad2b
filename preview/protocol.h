#pragma once

#include <QString>
#include <QStringView>

// The line protocol between the main program and the preview process, on the preview's standard
// input and output, one answer line for each command line (UTF-8, ended by '\n'):
//   open PATH  -> ok | error MESSAGE      play  -> ok | error MESSAGE
//   pause      -> ok                      mode  -> playing | paused | stopped | none
//   close      -> ok
// and, as aids for tests and benchmarks:
//   frame      -> the number of the frame on screen (-1 when nothing is open)
//   pixel X Y  -> #rrggbb of that point of the picture on screen | error MESSAGE
//   stats      -> SHOWN DUE: frames painted as playing reached them, frames that came due
//   audio      -> DELIVERED RATE CHANNELS s16|f32: sample frames the sound output consumed since
//                 the script was opened and the PCM it is given | none: the clip plays silently
//   window     -> shown | hidden | none: whether the picture window is on screen
//   closewindow -> ok | error MESSAGE: closes the picture window as its close button would
// Both sides spell the words from here, so they cannot drift apart.
namespace morvane::preview {

// What the preview window is doing; `mode` answers with its word.
enum class Mode { None, Playing, Paused, Stopped };

namespace command {

inline constexpr QLatin1String open{"open"};
inline constexpr QLatin1String play{"play"};
inline constexpr QLatin1String pause{"pause"};
inline constexpr QLatin1String close{"close"};
inline constexpr QLatin1String mode{"mode"};
inline constexpr QLatin1String frame{"frame"};
inline constexpr QLatin1String pixel{"pixel"};
inline constexpr QLatin1String stats{"stats"};
inline constexpr QLatin1String audio{"audio"};
inline constexpr QLatin1String window{"window"};
inline constexpr QLatin1String closeWindow{"closewindow"};

} // namespace command

namespace reply {

inline constexpr QLatin1String ok{"ok"};
// Starts a failure's answer; the message follows it.
inline constexpr QLatin1String errorPrefix{"error "};
inline constexpr QLatin1String playing{"playing"};
inline constexpr QLatin1String paused{"paused"};
inline constexpr QLatin1String stopped{"stopped"};
// Also the answer to `audio` for a clip without sound, and to `window` when nothing is open.
inline constexpr QLatin1String none{"none"};
inline constexpr QLatin1String shown{"shown"};
inline constexpr QLatin1String hidden{"hidden"};

} // namespace reply

constexpr QLatin1String modeWord(Mode mode)
{
    switch (mode) {
    case Mode::Playing:
        return reply::playing;
    case Mode::Paused:
        return reply::paused;
    case Mode::Stopped:
        return reply::stopped;
    case Mode::None:
        break;
    }
    return reply::none;
}

// None for any answer that is not a mode's word, a missing one included.
inline Mode modeFromWord(QStringView word)
{
    for (const Mode mode : {Mode::Playing, Mode::Paused, Mode::Stopped}) {
        if (word == modeWord(mode))
            return mode;
    }
    return Mode::None;
}

} // namespace morvane::preview
