/*
 * Checks the program's state after each action and returns one failure line per problem. The
 * checks are: the pane's bytes against the tests' conversion of its text; the preview file against
 * the controls' expected script after a generate, and against the pane once the pane has written
 * it; the settings file in the program folder, which must hold exactly one player key and store
 * the player in use; any modal window still open; and sanitizer report files. Sanitizer log
 * prefixes are read from the environment once, at construction. Process ids are gathered over the
 * run, so reports from preview processes that were killed are still looked for later.
 */
#include "tests/soak/soakchecks.h"

#include "core/codepage.h"
#include "core/ini.h"
#include "files/playerfile.h"
#include "tests/soak/expectedscript.h"
#include "tests/soak/soakprogram.h"
#include "tests/support/filebytes.h"
#include "tests/support/scriptbytes.h"
#include "tests/ui/controls.h"
#include "ui/builtinpreview.h"
#include "ui/outsideprograms.h"
#include "ui/widgets/scriptpane.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace morvane::soak {
namespace {

namespace controls = morvane::test::controls;

// Where two byte strings first part, for a failure's message.
QString difference(const QByteArray& actual, const QByteArray& expected)
{
    // Counts the common prefix, then shows up to 24 bytes from there in hex. For "ab" against
    // "abc" the first difference is at byte 2: nothing against "63".
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return QStringLiteral("%1 bytes, expected %2; first difference at byte %3: \"%4\" where "
                          "\"%5\" was expected")
        .arg(actual.size())
        .arg(expected.size())
        .arg(at)
        .arg(QString::fromLatin1(actual.mid(at, 24).toHex(' ')))
        .arg(QString::fromLatin1(expected.mid(at, 24).toHex(' ')));
}

// The log_path of a sanitizer's options, if any: each process reports into a file beside it.
QString logPath(const char* variable)
{
    const QString options = qEnvironmentVariable(variable);
    for (const QString& option : options.split(QLatin1Char(':'))) {
        // "log_path=" is nine characters long. The first such option wins, and an unset variable
        // gives an empty path.
        if (option.startsWith(QStringLiteral("log_path=")))
            return option.mid(9);
    }
    return {};
}

// The lines of a settings file that set the player, however the key is spaced.
int playerKeyLines(const QByteArray& bytes)
{
    int count = 0;
    // Trimming removes the CR of CRLF lines. The key is decoded from the code page before it is
    // compared. Lines that start with '=' are skipped, and every section is counted.
    for (QByteArray line : bytes.split('\n')) {
        line = line.trimmed();
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && fromCodePage(line.left(equals)).trimmed() == playerKey)
            ++count;
    }
    return count;
}

} // namespace

SoakChecks::SoakChecks(SoakProgram& program) : m_program(program)
{
    m_processes << QCoreApplication::applicationPid();
    // A prefix shared by both sanitizers is kept once, so the same report is not listed twice.
    for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const QString path = logPath(variable);
        if (!path.isEmpty() && !m_logPrefixes.contains(path))
            m_logPrefixes << path;
    }
}

QStringList SoakChecks::afterAction(bool generated)
{
    return paneBytes() + previewFile(generated) + settingsFile() + openWindows() +
           sanitizerReports();
}

QStringList SoakChecks::paneBytes()
{
    const auto* pane = m_program.window().findChild<ScriptPane*>(controls::scriptPane);
    const QByteArray expected = test::wholeScriptBytes(pane->document()->toRawText());
    if (pane->bytes() == expected)
        return {};
    return {QStringLiteral("the pane's bytes are not its text's: ") +
            difference(pane->bytes(), expected)};
}

QStringList SoakChecks::previewFile(bool generated)
{
    const QByteArray written = test::fileBytes(m_program.previewPath());
    QStringList failures;
    if (generated) {
        // The file is compared with the controls' script only after a generate. Other actions may
        // leave it as the pane or the editor wrote it.
        const QByteArray expected = expectedPreviewBytes(m_program.window(), m_program.folder());
        if (written != expected)
            failures << QStringLiteral("the generated preview file is not the controls' script: ") +
                            difference(written, expected);
    }
    const auto* pane = m_program.window().findChild<ScriptPane*>(controls::scriptPane);
    if (m_program.paneWritten() && written != pane->bytes())
        failures << QStringLiteral("the preview file does not hold the pane's script: ") +
                        difference(written, pane->bytes());
    return failures;
}

QStringList SoakChecks::settingsFile()
{
    // QDir name filters ignore case unless CaseSensitive is given, so files that differ only in
    // case are all counted. With no file yet, there is nothing to check.
    const QStringList names =
        QDir(m_program.folder()).entryList({QStringLiteral("配置.ini")}, QDir::Files);
    if (names.isEmpty())
        return {};
    if (names.size() > 1)
        return {QStringLiteral("%1 settings files").arg(names.size())};
    const QByteArray bytes = test::fileBytes(QDir(m_program.folder()).filePath(names[0]));
    const int keys = playerKeyLines(bytes);
    if (keys != 1)
        return {QStringLiteral("the settings file holds %1 player keys").arg(keys)};
    // The player in use is the one stored, unless it could not be: a path with a line break is
    // used for this run only.
    const QString player = m_program.window().outsidePrograms().playerPath();
    const QString stored = ini::value(bytes, playerSection, playerKey);
    if (!player.isEmpty() && !player.contains(QLatin1Char('\n')) &&
        !player.contains(QLatin1Char('\r')) && stored != player)
        return {QStringLiteral("the settings file stores the player \"%1\", not \"%2\"")
                    .arg(stored, player)};
    return {};
}

QStringList SoakChecks::openWindows()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return {QStringLiteral("a modal window is still open: ") + modal->windowTitle()};
    return {};
}

QStringList SoakChecks::sanitizerReports()
{
    // Recorded on every check, so a preview process that was later killed and replaced still has
    // its reports looked for.
    const qint64 preview = m_program.window().findChild<BuiltInPreview*>()->client().processId();
    if (preview > 0 && !m_processes.contains(preview))
        m_processes << preview;
    QStringList failures;
    for (const QString& prefix : std::as_const(m_logPrefixes)) {
        for (const qint64 pid : std::as_const(m_processes)) {
            // <path>.<pid>, or <path>.<program>.<pid> when log_exe_name is set.
            const QFileInfo path(prefix);
            const QString name = path.fileName() + QLatin1Char('.');
            const QString ending = QLatin1Char('.') + QString::number(pid);
            const QStringList reports = path.dir().entryList(
                {name + QString::number(pid), name + QLatin1Char('*') + ending}, QDir::Files);
            for (const QString& report : reports)
                failures << QStringLiteral("a sanitizer reported, in ") +
                                path.dir().filePath(report);
        }
    }
    return failures;
}

} // namespace morvane::soak
