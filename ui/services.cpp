/*
 * Fills a Services bundle with the desktop's real message boxes, file dialogs, tune player and
 * coin draw, each a free function or object stored in a field, so windows reach the desktop only
 * through Services. The message and file helpers block in exec() until a person answers.
 * qtNameFilter turns the bar-separated filter form into the "desc (patterns)" form the file dialog
 * takes.
 */
#include "ui/services.h"

#include "tunes/platformtuneplayer.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <random>

namespace morvane {
namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    // An enum value outside the three named ones falls out of the switch and gets no icon, as None
    // does.
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

void showMessageBox(const QString& text, MessageIcon icon, const QString& title)
{
    // No owner window, and modal to the whole program.
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QString runFileDialog(const FileRequest& request)
{
    // No parent, so the dialog has no owner window, like the message box.
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(request.kind == FileRequest::Kind::Save ? QFileDialog::AcceptSave
                                                                 : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.kind == FileRequest::Kind::Save ? QFileDialog::AnyFile
                                                               : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!request.filter.isEmpty())
        dialog.setNameFilter(qtNameFilter(request.filter));
    // Directories stay listed so the user can still move between folders; only executable files
    // are shown among the files.
    if (request.executablesOnly)
        dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.initialPath.isEmpty())
        dialog.selectFile(request.initialPath);
    // A cancelled dialog and an empty selection both give the empty text, which callers read as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Only the first selected path is returned.
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

// A fresh seed from the millisecond tick for every draw, then a fair choice of 0 or 1.
int drawFromTick()
{
    // The millisecond count is cut to the generator's seed type, so two draws within the same
    // millisecond give the same result.
    std::mt19937 generator(
        static_cast<std::mt19937::result_type>(QDateTime::currentMSecsSinceEpoch()));
    return std::uniform_int_distribution<int>(0, 1)(generator);
}

} // namespace

QString qtNameFilter(const QString& filter)
{
    // Example: "Scripts|*.avs;*.txt" has its bar at 7, so the patterns become "*.avs *.txt" and
    // the result is "Scripts (*.avs *.txt)"; text without a bar is returned unchanged.
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    QString patterns = filter.mid(bar + 1);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return filter.left(bar) + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

Services desktopServices(const QString& programFolder)
{
    Services services;
    services.programFolder = programFolder;
    services.message = showMessageBox;
    services.chooseFile = runFileDialog;
    services.tunes = platformTunePlayer(); // opens nothing until a tune plays
    services.drawTune = drawFromTick;
    // previewProgram stays empty, which means the preview program beside this one.
    return services;
}

} // namespace morvane
