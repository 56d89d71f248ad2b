#include "ui/editorwindow.h"

#include "tunes/tuneplayer.h"
#include "ui/form.h"
#include "ui/previewfile.h"
#include "ui/services.h"
#include "ui/widgets/scriptpane.h"

#include <QFile>
#include <QScreen>

namespace morvane {
namespace {

QByteArray editorTune()
{
    QFile file(QStringLiteral(":/tunes/editor.mid"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void styleBox(ScriptPane* box)
{
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFont(form::songFont(19, true));
    QPalette p = box->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, Qt::black);
        p.setColor(group, QPalette::Text, QColor(0, 255, 0));
    }
    // The selection is hidden while the box does not have the focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::black);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0, 255, 0));
    box->setPalette(p);
}

} // namespace

EditorWindow::EditorWindow(const Services& services, QString scriptText, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_services(services), m_box(new ScriptPane(QStringLiteral("编辑框1"), this))
{
    setWindowTitle(QStringLiteral(" Morvane-脚本编辑框（双击编辑框中央停止音乐）"));
    setModal(true);
    setFixedSize(795, 575);
    m_box->setGeometry(0, 0, 795, 575);
    styleBox(m_box);
    if (const QScreen* screen = parent ? parent->screen() : nullptr)
        move(screen->availableGeometry().center() - QPoint(400, 300));

    connect(m_box, &ScriptPane::changed, this, &EditorWindow::boxChanged);
    connect(m_box, &ScriptPane::doubleClicked, this, [this] { m_services.tunes->stop(); });

    if (m_services.drawTune() == 1)
        m_services.tunes->play(editorTune()); // a tune already playing is replaced
    m_box->writeText(scriptText);
}

QString EditorWindow::text() const
{
    return m_box->text();
}

// The box keeps the file's bytes in step with each edit, so a keystroke costs little more than the
// write, however long the script.
void EditorWindow::boxChanged()
{
    writePreviewOrTell(m_services, m_box->bytes(), MessageIcon::Information);
}

void EditorWindow::done(int result)
{
    m_services.tunes->stop();
    QDialog::done(result);
}

} // namespace morvane
