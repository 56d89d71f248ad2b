#include "ui/scriptpane.h"

#include <QSignalBlocker>

namespace morvane {

ScriptPane::ScriptPane(const QString& objectName, QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(objectName);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShadow(QFrame::Sunken);
    // The selection is hidden while the pane does not have the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Inactive, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Inactive, QPalette::Text));
    setPalette(p);
    connect(this, &QPlainTextEdit::textChanged, this, &ScriptPane::changed);
}

QString ScriptPane::text() const
{
    // The document keeps lines apart without their ends; scripts always use "\r\n".
    QString plain = toPlainText();
    plain.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return plain;
}

void ScriptPane::writeText(const QString& text)
{
    {
        const QSignalBlocker blocker(this);
        setPlainText(text);
    }
    emit changed();
}

void ScriptPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

} // namespace morvane
