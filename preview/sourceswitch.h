#pragma once

#include <QByteArray>
#include <QString>

namespace morvane::preview {

// What the picture window may show in place of the script's pictures: the generated script's
// source alone, which the main program hands over as text (`source`), and which of the two is on
// screen. A Trim in the script moves its frames against the source's: the result's frame n shows
// the source's frame first + n, and the switch keeps to the same picture, not the same number.
class SourceSwitch
{
public:
    enum class Known {
        Nothing, // the main program said nothing: a script opened by other means
        Edited,  // the script in the pane is not the generated one
        Source,  // the source's text is known
    };

    // Takes `source`'s argument: "N<TAB>BYTES" or "edited". False, and nothing changed, when it is
    // neither; `error` says why.
    bool take(const QString& argument, QString* error);
    void forget() { *this = {}; }

    Known known() const { return m_known; }
    const QByteArray& text() const { return m_text; }
    bool showingSource() const { return m_showingSource; }
    void setShowingSource(bool on) { m_showingSource = on; }

    // The source's frame that shows the result's frame `frame`, and back, kept within the clip
    // switched to, of `frames` frames: a Trim's start or end past the source's ends stops there.
    int toSource(int frame, int frames) const;
    int toResult(int frame, int frames) const;

    // The name the title starts with: the script's, and which of the two shows, once there are two.
    QString titleName(const QString& name) const;
    // Why the switch key does nothing; empty when the source is known.
    QString refusal() const;

private:
    Known m_known = Known::Nothing;
    QByteArray m_text;
    int m_first = 0;
    bool m_showingSource = false;
};

} // namespace morvane::preview
