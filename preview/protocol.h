#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// The line protocol between the main program and the preview process, on the preview's standard
// input and output, one answer line for each command line (UTF-8, ended by '\n'), in order.
// AviSynth works on a thread of its own, so every line is answered within a tenth of a second
// whatever a frame costs, but for `open`, whose answer is the engine's work itself: the lines
// after an open are answered once it has been. The answers to lines that came together go back
// together; where those lines ask for a frame as a drag does (`slide`, `mouse`, `hold`), they go
// back once that frame is on screen, or 50 ms later at the latest.
//   open PATH  -> ok | error MESSAGE | abandoned      play  -> ok | error MESSAGE
//   pause      -> ok                                  mode  -> playing | paused | stopped | none
//   close      -> ok | abandoned
//   seek N     -> ok | error MESSAGE: goes to frame N (kept within the clip), shown once the
//                 engine has made it; playing goes on from there, a clip that had reached its end
//                 is paused there
//   showerror NAME<TAB>TEXT -> ok: closes what is open and shows TEXT, why a script could not
//                 be opened, in a window titled NAME
//   origin N<TAB>TEXT -> ok: under the reload error naming line N, while it shows, TEXT says
//                 where in the form that line came from (see `failed` below)
//   source N<TAB>BYTES -> ok | error MESSAGE: the open script was generated, and BYTES (the
//                 script file's bytes, escapedBytes() below) are its source alone, whose frame N
//                 the script's first frame shows; the picture window's switch key shows it
//   source edited -> ok: the open script is not the generated one: the switch key only says so
// Besides the answers, the preview tells of its own accord, on lines of their own that may come
// between answers, what the user chose in the picture window and what a reload met:
//   notice line N    -> the user chose the error naming line N of the script (click, Enter)
//   notice control N -> the user chose the text saying where line N came from
//   notice failed N  -> the script, reloaded as it changed or at F5, fails at line N
// `abandoned`: the engine is stuck in a call for the script that was open, and this process
// can open nothing more; the main program ends it and opens the script in a fresh one.
// As aids for tests and benchmarks (TestAids):
//   frame      -> the number of the frame on screen (-1 when nothing is)
//   pixel X Y  -> #rrggbb of that point of the picture on screen | error MESSAGE
//   stats      -> SHOWN DUE: frames painted as playing reached them, frames that came due
//   audio      -> DELIVERED RATE CHANNELS s16|f32: sample frames the sound output consumed since
//                 the script was opened and the PCM it is given | none: the clip plays silently
//   window     -> shown | hidden | none: whether the picture window is on screen
//   closewindow -> ok | error MESSAGE: closes the picture window as its close button would
//   key KEYS   -> ok | error MESSAGE: the picture window gets that key press as from the
//                 keyboard; KEYS as a key sequence names it: Space, Right, Shift+Left, Home, End
//   hold KEYS N -> ok | error MESSAGE: as `key`, then N-1 repeats, as from that key held down
//                 while the preview was busy: the repeats all arrive at once (N from 1 to 1000)
//   slide N    -> ok | error MESSAGE: the position slider dragged to frame N; like a drag, it
//                 only asks for the frame, which is asked for once the commands waiting are handled
//   mouse press|move|release|hover X Y -> ok | error MESSAGE: the picture window gets that event
//                 of the left button at its point (X, Y), as from the mouse; a move goes with the
//                 button held, a hover is a move with no button held
//   windowpixel X Y -> #rrggbb of that point of the window as last painted, the slider's strip
//                 included | error MESSAGE
//   windowsize -> W H: the picture window's inside, picture and slider | none
//   resize W H -> ok | error MESSAGE: the picture window resized to that inside, as by its frame
//   title      -> the title of the window on screen | none
//   painted    -> the number of the frame last painted into the picture window, -1 for none yet
//   paintedat  -> N MICROS: that frame and when its picture was handed to the window system, in
//                 microseconds of the system's monotonic clock (std::chrono::steady_clock, which
//                 every process reads alike); -1 0 for none yet
//   text       -> the text the window shows in place of a picture or over it | none
//   reloads    -> the number of reloads finished, cleanly or not, since the script was opened
//   follow on|off -> ok | error MESSAGE: following the script's changes switched as the picture
//                 window's menu switches it
//   showing    -> result | source: which of the two the picture window shows | none
//   windowat   -> X Y: where the picture window is on the screen | none
//   zoom       -> fit|1:2|1:1|2:1|4:1 X Y W H MICROS: the picture window's zoom, where the
//                 picture lies in the window (part of it perhaps outside), and when the zoom was
//                 last changed, as `paintedat` tells time (0 before any change) | none
//   wheel X Y STEPS -> ok | error MESSAGE: the mouse wheel turned STEPS notches (up when
//                 positive) with Ctrl held, at the window's point (X, Y)
//   windowimage PATH -> ok | error MESSAGE: the window as last painted, the slider's strip
//                 included, written to PATH as a PNG
//   readout    -> what the window writes about the point under the mouse | none
//   clipboard PATH -> ok | error MESSAGE: the clipboard's picture written to PATH as a PNG
//   savedialog [PATH] -> without PATH, the file name the open save dialog proposes | none;
//                 with it, ok once that dialog has closed as if PATH was accepted in it |
//                 error MESSAGE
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
inline constexpr QLatin1String seek{"seek"};
inline constexpr QLatin1String showError{"showerror"};
inline constexpr QLatin1String key{"key"};
inline constexpr QLatin1String hold{"hold"};
inline constexpr QLatin1String slide{"slide"};
inline constexpr QLatin1String mouse{"mouse"};
inline constexpr QLatin1String windowPixel{"windowpixel"};
inline constexpr QLatin1String windowSize{"windowsize"};
inline constexpr QLatin1String resize{"resize"};
inline constexpr QLatin1String title{"title"};
inline constexpr QLatin1String painted{"painted"};
inline constexpr QLatin1String paintedAt{"paintedat"};
inline constexpr QLatin1String text{"text"};
inline constexpr QLatin1String reloads{"reloads"};
inline constexpr QLatin1String follow{"follow"};
inline constexpr QLatin1String zoom{"zoom"};
inline constexpr QLatin1String wheel{"wheel"};
inline constexpr QLatin1String readout{"readout"};
inline constexpr QLatin1String windowImage{"windowimage"};
inline constexpr QLatin1String clipboard{"clipboard"};
inline constexpr QLatin1String saveDialog{"savedialog"};

inline constexpr QLatin1String origin{"origin"};
inline constexpr QLatin1String source{"source"};
inline constexpr QLatin1String showing{"showing"};
inline constexpr QLatin1String windowAt{"windowat"};

// Between the two fields of `showerror` (title, text), `origin` (line, text) and `source`
// (first frame, bytes).
inline constexpr QLatin1Char fieldSeparator{'\t'};

} // namespace command

namespace notice {

// Starts every line the preview writes of its own accord.
inline constexpr QLatin1String prefix{"notice "};
inline constexpr QLatin1String line{"line"};
inline constexpr QLatin1String control{"control"};
inline constexpr QLatin1String failed{"failed"};

} // namespace notice

namespace reply {

inline constexpr QLatin1String ok{"ok"};
// Starts a failure's answer; the message follows it.
inline constexpr QLatin1String errorPrefix{"error "};
inline constexpr QLatin1String playing{"playing"};
inline constexpr QLatin1String paused{"paused"};
inline constexpr QLatin1String stopped{"stopped"};
// Also the answer to `audio` for a clip without sound, to `window` and `title` when nothing is
// open, and to `text` when the window shows a picture.
inline constexpr QLatin1String none{"none"};
inline constexpr QLatin1String shown{"shown"};
inline constexpr QLatin1String hidden{"hidden"};
inline constexpr QLatin1String abandoned{"abandoned"};
// `source`'s argument when the script is not the generated one.
inline constexpr QLatin1String edited{"edited"};
inline constexpr QLatin1String result{"result"};
inline constexpr QLatin1String source{"source"};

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

// A script's bytes on one line of the protocol, exactly as the file would hold them: the text goes
// in the code page AviSynth reads scripts in, which on Windows is not UTF-8, so every byte that is
// not printable ASCII goes as \xHH; "\\" stands for the backslash, which Windows paths are full of.
inline QString escapedBytes(const QByteArray& bytes)
{
    QString line;
    line.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\')
            line += QLatin1String("\\\\");
        else if (byte >= 0x20 && byte < 0x7f)
            line += QLatin1Char(c);
        else
            line += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return line;
}

// The bytes escapedBytes() gave that line for; none when the line is not one it gives.
inline std::optional<QByteArray> bytesFromEscaped(QStringView line)
{
    const auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= '0' && u <= '9' ? u - '0' : u >= 'a' && u <= 'f' ? u - 'a' + 10 : -1;
    };
    QByteArray bytes;
    bytes.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (c < 0x20 || c >= 0x7f)
            return std::nullopt;
        if (c != '\\') {
            bytes += static_cast<char>(c);
        } else if (i + 1 < line.size() && line[i + 1] == QLatin1Char('\\')) {
            bytes += '\\';
            i += 1;
        } else if (i + 3 < line.size() && line[i + 1] == QLatin1Char('x') &&
                   hex(line[i + 2]) >= 0 && hex(line[i + 3]) >= 0) {
            bytes += static_cast<char>(hex(line[i + 2]) * 16 + hex(line[i + 3]));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

} // namespace morvane::preview
