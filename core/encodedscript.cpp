#include "core/encodedscript.h"

#include "core/codepage.h"

#include <QString>
#include <algorithm>

namespace morvane {
namespace {

// Characters between marks: an edit counts at most this many bytes' worth of characters to find
// its place, and a megabyte script has about a thousand marks to move after an edit.
constexpr qsizetype markSpacing = 1024;

// A boundary between the two halves of a surrogate pair would make each half a lone surrogate,
// written differently from the pair.
bool splitsPair(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() &&
           text[at].isLowSurrogate();
}

} // namespace

void EncodedScript::reset(QStringView text)
{
    m_bytes.clear();
    m_marks.assign(1, Mark{0, 0});
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype next = std::min(at + markSpacing, text.size());
        if (splitsPair(text, next))
            ++next;
        appendCodePage(text.sliced(at, next - at), m_bytes, Breaks::AsCrLf);
        at = next;
        if (at < text.size())
            m_marks.push_back({at, m_bytes.size()});
    }
}

void EncodedScript::replace(QStringView text, qsizetype position, qsizetype removed,
                            QStringView added)
{
    // An edit beside half of a surrogate pair changes how the other half is written: it is
    // widened to take in the whole pair, before and after.
    qsizetype start = position;
    qsizetype end = position + removed;
    QString widened;
    QStringView inserted = added;
    const bool widenStart = start > 0 && text[start - 1].isHighSurrogate();
    const bool widenEnd = end < text.size() && text[end].isLowSurrogate();
    if (widenStart || widenEnd) {
        start -= widenStart;
        end += widenEnd;
        widened = text.sliced(start, position - start).toString() + added +
                  text.sliced(position + removed, end - position - removed);
        inserted = widened;
    }

    if (start == 0 && end == text.size()) {
        reset(inserted); // a program write replaces everything: mark the new text at once
        return;
    }
    const qsizetype byteStart = byteOffset(text, start);
    const qsizetype byteEnd =
        byteStart + codePageLength(text.sliced(start, end - start), Breaks::AsCrLf);
    QByteArray encoded;
    appendCodePage(inserted, encoded, Breaks::AsCrLf);
    m_bytes.replace(byteStart, byteEnd - byteStart, encoded);
    shiftMarks(start, end, inserted.size() - (end - start), encoded.size() - (byteEnd - byteStart));
}

// Counts from the nearest mark before `position`, leaving new marks on the way where the edits
// have left a long stretch without one.
qsizetype EncodedScript::byteOffset(QStringView text, qsizetype position)
{
    auto after = std::upper_bound(m_marks.begin(), m_marks.end(), position,
                                  [](qsizetype p, const Mark& m) { return p < m.characters; });
    Mark mark = *(after - 1);
    while (position - mark.characters > markSpacing) {
        qsizetype next = mark.characters + markSpacing;
        if (splitsPair(text, next))
            ++next;
        mark = {next,
                mark.bytes + codePageLength(text.sliced(mark.characters, next - mark.characters),
                                            Breaks::AsCrLf)};
        after = m_marks.insert(after, mark) + 1;
    }
    return mark.bytes +
           codePageLength(text.sliced(mark.characters, position - mark.characters), Breaks::AsCrLf);
}

// Marks inside the replaced characters go; those after them move by the change in length.
void EncodedScript::shiftMarks(qsizetype start, qsizetype end, qsizetype characters,
                               qsizetype bytes)
{
    const auto first =
        std::upper_bound(m_marks.begin(), m_marks.end(), start,
                         [](qsizetype p, const Mark& m) { return p < m.characters; });
    auto last = std::lower_bound(first, m_marks.end(), end,
                                 [](const Mark& m, qsizetype p) { return m.characters < p; });
    last = m_marks.erase(first, last);
    for (; last != m_marks.end(); ++last) {
        last->characters += characters;
        last->bytes += bytes;
    }
}

} // namespace morvane
