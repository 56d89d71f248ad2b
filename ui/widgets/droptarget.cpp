/*
 * An event filter that turns file drags over the widgets it is attached to into fileReceived. One
 * target can serve several widgets. localFiles keeps only local files, as native paths, and
 * droppedText joins them.
 */
#include "ui/widgets/droptarget.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace morvane {
namespace {

QStringList localFiles(const QMimeData* mime)
{
    QStringList files;
    // No mime data or no URLs gives an empty list, and the widget handles the event itself.
    if (!mime || !mime->hasUrls())
        return files;
    // Non-local URLs are skipped; if every URL is non-local, the list is empty.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files << QDir::toNativeSeparators(url.toLocalFile());
    return files;
}

QString droppedText(const QStringList& files)
{
    // Example: a single file "a" gives "a" with no line end, while files "a" and "b" give
    // "a\r\nb\r\n".
    if (files.size() == 1)
        return files.constFirst();
    QString text;
    for (const QString& file : files)
        text += file + QStringLiteral("\r\n");
    return text;
}

} // namespace

DropTarget::DropTarget(const QString& objectName, QObject* parent) : QObject(parent)
{
    setObjectName(objectName);
}

void DropTarget::attach(QWidget* area)
{
    area->setAcceptDrops(true);
    area->installEventFilter(this);
}

bool DropTarget::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);

    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList files = localFiles(drop->mimeData());
    if (files.isEmpty())
        return QObject::eventFilter(watched, event); // plain text drags keep the box's own handling
    // A refused drop is still consumed, so the widget cannot take the files in as text.
    if (!m_accepts) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Enter and move events are only accepted; only the drop emits.
    if (type == QEvent::Drop)
        emit fileReceived(droppedText(files));
    return true;
}

} // namespace morvane
