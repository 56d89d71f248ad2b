#pragma once

#include "core/encodedscript.h"

#include <QPlainTextEdit>

namespace morvane {

// A plain-text script box. Its text is always read with "\r\n" line ends, whatever the widget
// keeps inside, and changed() follows the same rule as TextBox: once per user change, and exactly
// once, synchronously, for every text the program writes, even an unchanged one.
class ScriptPane : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ScriptPane(const QString& objectName, QWidget* parent = nullptr);

    QString text() const;
    // The text as its script file holds it: the system code page's bytes, "\r\n" line ends.
    const QByteArray& bytes() const { return m_encoded.bytes(); }
    void writeText(const QString& text);
    // Selects the whole of line `line` (counted from 1, as the script file counts its lines),
    // without its line end, and scrolls it into view; false, and nothing changed, when the
    // script has no such line.
    bool selectLine(int line);

    // How often the copy had to be read out of the document whole, because a change was reported
    // in a way it could not follow. It should stay 0, since a resync passes over the whole script;
    // the tests check it after every kind of edit.
    int resyncs() const { return m_resyncs; }

signals:
    void changed();
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void documentChanged(int position, int removed, int added);

    // The pane writes the whole script on every keystroke, so it keeps a copy of the document's
    // text in step with each change instead of reading a megabyte script out of it every time.
    // m_raw holds the document's characters one for one, block breaks as U+2029; m_text is the
    // "\r\n" form, made again only when asked for after a change.
    QString m_raw;
    EncodedScript m_encoded;
    mutable QString m_text;
    mutable bool m_textStale = false;
    int m_resyncs = 0;
};

} // namespace morvane
