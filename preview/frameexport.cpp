#include "preview/frameexport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QWindow>

namespace morvane::preview {

FrameExport::FrameExport() = default;

FrameExport::~FrameExport()
{
    delete m_dialog.data();
}

void FrameExport::copyToClipboard(const QImage& picture)
{
    QGuiApplication::clipboard()->setImage(picture);
}

void FrameExport::askAndSave(const QImage& picture, const QString& fileName, QWindow* parent)
{
    m_picture = picture;
    m_proposed = fileName;
    if (!m_dialog) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::homePath();
        m_dialog = new QFileDialog(nullptr, QStringLiteral("保存当前帧为 PNG"), folder,
                                   QStringLiteral("PNG 图片 (*.png)"));
        m_dialog->setAcceptMode(QFileDialog::AcceptSave);
        m_dialog->setDefaultSuffix(QStringLiteral("png"));
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_dialog.data(), &QFileDialog::fileSelected, this, &FrameExport::write);
    }
    m_dialog->selectFile(fileName);
    // Not exec(): a loop of its own would answer the protocol's lines from inside this call.
    m_dialog->winId();
    if (parent && m_dialog->windowHandle())
        m_dialog->windowHandle()->setTransientParent(parent);
    m_dialog->open();
    m_dialog->raise();
    m_dialog->activateWindow();
}

QString FrameExport::proposedName() const
{
    return m_dialog && m_dialog->isVisible() ? m_proposed : QString();
}

bool FrameExport::choose(const QString& path)
{
    if (!m_dialog || !m_dialog->isVisible())
        return false;
    // As the dialog hands on the name the user accepted; its own checks (a folder, a file to
    // overwrite) are Qt's, not ours to test.
    m_dialog->close();
    write(path);
    return true;
}

void FrameExport::write(const QString& path)
{
    if (m_picture.save(path, "PNG"))
        emit saved(path);
    else
        emit failed(QStringLiteral("无法保存图片：%1").arg(QDir::toNativeSeparators(path)));
    m_picture = {};
}

} // namespace morvane::preview
