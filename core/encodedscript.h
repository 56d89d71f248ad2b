#pragma once

#include <QByteArray>
#include <QStringView>
#include <vector>

namespace morvane {

// A text document's characters kept as the bytes its script file receives (the system's code
// page, breaks as "\r\n") and in step with each edit: the pane writes the whole script on every
// keystroke, and encoding a megabyte script each time would cost more than writing it. An edit
// encodes only the characters it brings. Marks every thousand characters or so tell where a
// character's bytes begin, so an edit finds its place without counting from the start.
class EncodedScript
{
public:
    void reset(QStringView text);
    // `text` is the whole text before the edit, whose characters [position, position + removed)
    // become `added`.
    void replace(QStringView text, qsizetype position, qsizetype removed, QStringView added);

    const QByteArray& bytes() const { return m_bytes; }

private:
    struct Mark
    {
        qsizetype characters;
        qsizetype bytes;
    };

    qsizetype byteOffset(QStringView text, qsizetype position);
    void shiftMarks(qsizetype start, qsizetype end, qsizetype characters, qsizetype bytes);

    QByteArray m_bytes;
    std::vector<Mark> m_marks{{0, 0}}; // ascending, always starting with the text's start
};

} // namespace morvane
