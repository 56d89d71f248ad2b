#include "ui/widgets/textbox.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <limits>

namespace morvane {
namespace {

bool isTypedCharacter(const QString& text)
{
    return !text.isEmpty() && text.at(0).isPrint();
}

QString acceptedPart(InputMode mode, const QString& text)
{
    QString kept;
    for (QChar c : text)
        if (acceptsTypedCharacter(mode, c))
            kept += c;
    return kept;
}

} // namespace

TextBox::TextBox(const QString& objectName, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(objectName);
    // QLineEdit silently cuts every text at 32767 characters; a path or a fragment may be longer.
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textChanged, this, &TextBox::changed);
}

void TextBox::writeText(const QString& text)
{
    {
        // setText() is silent for an equal text and would otherwise fire on its own: block it
        // and raise the event ourselves, so that every write fires exactly once.
        const QSignalBlocker blocker(this);
        setText(text);
    }
    emit changed(text);
}

void TextBox::setInputMode(InputMode mode)
{
    m_mode = mode;
    setReadOnly(mode == InputMode::ReadOnly);
}

void TextBox::setInputEnabled(bool enabled, InputMode enabledMode)
{
    if (enabled)
        setBackground(Qt::white);
    else
        setButtonFaceBackground();
    setInputMode(enabled ? enabledMode : InputMode::ReadOnly);
}

void TextBox::setBackground(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, colour);
    setPalette(p);
}

void TextBox::setButtonFaceBackground()
{
    setBackground(palette().color(QPalette::Button));
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    // Only typed characters are filtered: Backspace, shortcuts and pastes always pass.
    if (isTypedCharacter(event->text()) && !(event->modifiers() & Qt::ControlModifier)) {
        const QString kept = acceptedPart(m_mode, event->text());
        if (kept.isEmpty()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TextBox::inputMethodEvent(QInputMethodEvent* event)
{
    // Qt lets input methods on a read-only line edit (for selecting), and QLineEdit would insert
    // what they commit: a switched-off group's box would change under its user's typing.
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    if (m_mode == InputMode::Integer || m_mode == InputMode::Decimal) {
        const QString kept = acceptedPart(m_mode, event->commitString());
        if (kept != event->commitString()) {
            QInputMethodEvent filtered(QString(), {});
            filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
            QLineEdit::inputMethodEvent(&filtered);
            return;
        }
    }
    QLineEdit::inputMethodEvent(event);
}

void TextBox::focusOutEvent(QFocusEvent* event)
{
    applyFocusLossRewrite();
    QLineEdit::focusOutEvent(event);
}

void TextBox::applyFocusLossRewrite()
{
    // A read-only box is never rewritten: a disabled crop input that shows "0" keeps it.
    if (isReadOnly() || (m_mode != InputMode::Integer && m_mode != InputMode::Decimal))
        return;
    const QString rewritten = focusLossRewrite(m_mode, text());
    if (rewritten == text())
        return;
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    writeText(rewritten);
    setCursorPosition(caret);
}

} // namespace morvane
