#include "ui/widgets/textbox.h"

#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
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
    if (filtersText()) {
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
    // A popup, the box's own context menu above all, takes the focus only while it is open and
    // hands it back: the user has not left the box, and the menu's Copy and Cut must find the
    // text and the selection as they were.
    if (event->reason() != Qt::PopupFocusReason)
        applyFocusLossRewrite();
    QLineEdit::focusOutEvent(event);
}

// Text dragged from another program would otherwise skip the typing filter: a number box takes
// of it only what typing lets in, and refuses a drag that holds none of that.
void TextBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (refusesDrag(*event))
        event->ignore();
    else
        QLineEdit::dragEnterEvent(event);
}

void TextBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (refusesDrag(*event))
        event->ignore();
    else
        QLineEdit::dragMoveEvent(event);
}

void TextBox::dropEvent(QDropEvent* event)
{
    const QString text = event->mimeData()->text();
    if (refusesDrag(*event)) {
        event->ignore();
        return;
    }
    if (!filtersText() || acceptedPart(m_mode, text) == text) {
        QLineEdit::dropEvent(event);
        return;
    }
    QMimeData kept;
    kept.setText(acceptedPart(m_mode, text));
    QDropEvent filtered(event->position(), event->possibleActions(), &kept, event->buttons(),
                        event->modifiers(), event->type());
    filtered.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&filtered);
    event->setDropAction(filtered.dropAction());
    event->setAccepted(filtered.isAccepted());
}

bool TextBox::filtersText() const
{
    return m_mode == InputMode::Integer || m_mode == InputMode::Decimal;
}

bool TextBox::refusesDrag(const QDropEvent& event) const
{
    return filtersText() && acceptedPart(m_mode, event.mimeData()->text()).isEmpty();
}

void TextBox::applyFocusLossRewrite()
{
    // A read-only box is never rewritten: a disabled crop input that shows "0" keeps it.
    if (isReadOnly() || !filtersText())
        return;
    const QString rewritten = focusLossRewrite(m_mode, text());
    if (rewritten == text())
        return;
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    writeText(rewritten);
    setCursorPosition(caret);
}

} // namespace morvane
