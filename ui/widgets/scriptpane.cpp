#include "ui/widgets/scriptpane.h"

#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace morvane {
namespace {

bool isBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// The document's block breaks (U+2029) and line breaks (U+2028, Shift+Enter) as "\r\n". Only
// reading the script needs this form; the file's bytes are kept ready apart from it.
QString withCrLf(const QString& raw)
{
    QString text(raw.size() + std::count_if(raw.cbegin(), raw.cend(), isBreak), Qt::Uninitialized);
    QChar* out = text.data();
    for (const QChar c : raw) {
        if (isBreak(c)) {
            *out++ = u'\r';
            *out++ = u'\n';
        } else {
            *out++ = c;
        }
    }
    return text;
}

} // namespace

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
    connect(document(), &QTextDocument::contentsChange, this, &ScriptPane::documentChanged);
    connect(this, &QPlainTextEdit::textChanged, this, &ScriptPane::changed);
}

bool ScriptPane::selectLine(int line)
{
    // m_raw is the document character for character, and a line break typed with Shift+Enter
    // starts a line of the file as a block break does.
    qsizetype start = 0;
    for (int passed = 1; passed < line; ++passed) {
        const auto next = std::find_if(m_raw.cbegin() + start, m_raw.cend(), isBreak);
        if (next == m_raw.cend())
            return false;
        start = next - m_raw.cbegin() + 1;
    }
    if (line < 1)
        return false;
    const qsizetype end =
        std::find_if(m_raw.cbegin() + start, m_raw.cend(), isBreak) - m_raw.cbegin();
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

QString ScriptPane::text() const
{
    if (m_textStale) {
        m_text = withCrLf(m_raw);
        m_textStale = false;
    }
    return m_text;
}

void ScriptPane::documentChanged(int position, int, int added)
{
    // Only the position and the added length are trusted: the text after the change is the same
    // as before, so its length in the new document says how much of the old copy was replaced.
    // (Qt reports some changes, the first one of a document among them, one character longer.)
    const QTextDocument* doc = document();
    const int length = doc->characterCount() - 1; // without the document's closing block break
    const int addedEnd = std::min(position + added, length);
    const qsizetype removed = m_raw.size() - (length - addedEnd) - position;
    if (position < 0 || position > addedEnd || removed < 0 || position + removed > m_raw.size()) {
        m_raw = doc->toRawText(); // never expected; stay right whatever Qt reports
        m_encoded.reset(m_raw);
        ++m_resyncs;
    } else {
        QTextCursor cursor(const_cast<QTextDocument*>(doc));
        cursor.setPosition(position);
        cursor.setPosition(addedEnd, QTextCursor::KeepAnchor);
        const QString inserted = cursor.selectedText();
        m_encoded.replace(m_raw, position, removed, inserted);
        m_raw.replace(position, removed, inserted);
    }
    m_textStale = true;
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
