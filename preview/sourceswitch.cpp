/*
 * Reads the main program's `source` argument into the switch's state, maps frame numbers between
 * result and source by the offset m_first, and gives the title suffix and refusal text for what is
 * known. Each successful take resets the whole object first, so the old text, offset and showing
 * flag never outlive it.
 */
#include "preview/sourceswitch.h"

#include "preview/protocol.h"

#include <algorithm>

namespace morvane::preview {

bool SourceSwitch::take(const QString& argument, QString* error)
{
    if (argument == reply::edited) {
        *this = {};
        m_known = Known::Edited;
        return true;
    }
    const qsizetype separator = argument.indexOf(command::fieldSeparator);
    bool ok = false;
    const int first = argument.left(separator).toInt(&ok);
    const std::optional<QByteArray> text =
        separator < 0 ? std::nullopt : bytesFromEscaped(QStringView(argument).mid(separator + 1));
    // This rejects a missing separator, a negative offset, undecodable text and empty text. All of
    // these are checked before any reset, so a failure leaves the state as it was. `error` must be
    // non-null here.
    if (!ok || first < 0 || !text || text->isEmpty()) {
        *error = QStringLiteral("不是源脚本：") + argument.left(40);
        return false;
    }
    *this = {};
    m_known = Known::Source;
    m_text = *text;
    m_first = first;
    return true;
}

int SourceSwitch::toSource(int frame, int frames) const
{
    // For example, with first 10, frame 5 and 100 frames, the result is 15. With zero frames the
    // upper bound becomes 0.
    return std::clamp(frame + m_first, 0, std::max(frames - 1, 0));
}

int SourceSwitch::toResult(int frame, int frames) const
{
    // For example, with first 10, frame 3 gives -7, which is clamped to 0.
    return std::clamp(frame - m_first, 0, std::max(frames - 1, 0));
}

QString SourceSwitch::titleName(const QString& name) const
{
    if (m_known != Known::Source)
        return name;
    return name + (m_showingSource ? QStringLiteral(" - 源视频") : QStringLiteral(" - 结果"));
}

QString SourceSwitch::refusal() const
{
    switch (m_known) {
    case Known::Nothing:
        return QStringLiteral("这个脚本没有可对照的源视频：它不是由主窗口生成后挂载的");
    case Known::Edited:
        return QStringLiteral("脚本框里的脚本已手动修改，不再是生成的脚本，无法对照源视频");
    case Known::Source:
        break;
    }
    // An empty string for Source is what marks the switch as allowed.
    return {};
}

} // namespace morvane::preview
