#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace morvane {

class TunePlayer;

// The icon of a message box. The values are the Windows message-box flags for these icons
// (MB_ICONERROR, MB_ICONINFORMATION), so a recorded message names its icon as Windows does.
enum class MessageIcon { None = 0, Error = 16, Information = 64 };

inline const QString messageCaption = QStringLiteral("信息：");

struct FileRequest
{
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString filter;        // "description|pattern;pattern", or empty for every file
    QString initialPath;   // offered as the file name: the last path chosen through this picker
    QString defaultSuffix; // for save dialogs
    bool executablesOnly = false;
};

// What the windows ask of the desktop: message boxes and file dialogs. Tests put recorders in
// their place, since the real ones block until a person answers.
struct Services
{
    QString programFolder;
    std::function<void(const QString& text, MessageIcon icon, const QString& title)> message;
    // The chosen file's full path in native separators, or the empty text when cancelled.
    std::function<QString(const FileRequest& request)> chooseFile;
    // The one tune player of the program, shared by the editor window and the about page.
    std::shared_ptr<TunePlayer> tunes;
    // 0 or 1 with equal chances, freshly seeded: on 1 the editor window plays its tune.
    std::function<int()> drawTune;
    // The preview process to start; empty means the one beside the program.
    QString previewProgram;

    void showMessage(const QString& text, MessageIcon icon) const
    {
        message(text, icon, messageCaption);
    }
};

// The real message boxes and file dialogs.
Services desktopServices(const QString& programFolder);

// "desc|*a;*b" as a Qt name filter: "desc (*a *b)".
QString qtNameFilter(const QString& filter);

} // namespace morvane
