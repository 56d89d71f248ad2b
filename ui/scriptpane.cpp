#include "ui/scriptpane.h"

#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace morvane {
namespace {

bool isBreak(char16_t c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// The document's block breaks (U+2029) and line breaks (U+2028, Shift+Enter) as "\r\n". This runs
// over the whole script after every keystroke: where the processor has SSE2 (every x86-64), eight
// characters are checked and copied at a time.
qsizetype countBreaks(const char16_t* in, const char16_t* end)
{
    qsizetype count = 0;
#ifdef __SSE2__
    // Counted in eight 16-bit lanes (a match is -1), summed before a lane could overflow.
    const __m128i block = _mm_set1_epi16(static_cast<short>(QChar::ParagraphSeparator));
    const __m128i line = _mm_set1_epi16(static_cast<short>(QChar::LineSeparator));
    while (end - in >= 8) {
        const qsizetype steps = std::min<qsizetype>((end - in) / 8, 0x7FFF);
        __m128i lanes = _mm_setzero_si128();
        for (qsizetype i = 0; i < steps; ++i, in += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            lanes = _mm_sub_epi16(
                lanes, _mm_or_si128(_mm_cmpeq_epi16(units, block), _mm_cmpeq_epi16(units, line)));
        }
        alignas(16) std::array<quint16, 8> counts{};
        _mm_store_si128(reinterpret_cast<__m128i*>(counts.data()), lanes);
        for (quint16 n : counts)
            count += n;
    }
#endif
    for (; in != end; ++in)
        count += isBreak(*in);
    return count;
}

QString withCrLf(const QString& raw)
{
    const auto* begin = reinterpret_cast<const char16_t*>(raw.utf16());
    // Sized exactly: a generous buffer would cost fresh pages on every keystroke.
    QString text(raw.size() + countBreaks(begin, begin + raw.size()), Qt::Uninitialized);
    const char16_t* in = begin;
    const char16_t* const end = in + raw.size();
    auto* out = reinterpret_cast<char16_t*>(text.data());
    while (in != end) {
#ifdef __SSE2__
        const __m128i block = _mm_set1_epi16(static_cast<short>(QChar::ParagraphSeparator));
        const __m128i line = _mm_set1_epi16(static_cast<short>(QChar::LineSeparator));
        while (end - in >= 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i breaks =
                _mm_or_si128(_mm_cmpeq_epi16(units, block), _mm_cmpeq_epi16(units, line));
            if (_mm_movemask_epi8(breaks) != 0)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
            in += 8;
            out += 8;
        }
#endif
        const char16_t* stop = std::min(in + 8, end);
        for (; in != stop; ++in) {
            if (isBreak(*in)) {
                *out++ = u'\r';
                *out++ = u'\n';
            } else {
                *out++ = *in;
            }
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
