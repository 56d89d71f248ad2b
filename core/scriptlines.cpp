#include "core/scriptlines.h"

#include <QStringList>
#include <array>

namespace morvane {

namespace {

constexpr int generatedLines = 22;
constexpr int firstFormLine = 8;

struct Origin
{
    ScriptLineSource source;
    const char16_t* group;
    const char16_t* control;
};

// Lines 8 to 22, in order.
constexpr std::array<Origin, generatedLines - firstFormLine + 1> origins{{
    {ScriptLineSource::Source, u"挂载方式", u"视频"},
    {ScriptLineSource::ColourSpace, u"颜色环境", u""},
    {ScriptLineSource::Crop, u"裁剪(数字必须为偶数)", u""},
    {ScriptLineSource::Resize, u"调整宽高比", u""},
    {ScriptLineSource::TextSubtitle1, u"添加字幕（srt、ssa、ass、等）", u"字幕1"},
    {ScriptLineSource::TextSubtitle2, u"添加字幕（srt、ssa、ass、等）", u"字幕2"},
    {ScriptLineSource::TextSubtitle3, u"添加字幕（srt、ssa、ass、等）", u"字幕3"},
    {ScriptLineSource::ImageSubtitle, u"添加字幕（idx、sub）", u"字幕1"},
    {ScriptLineSource::Borders, u"加黑边", u""},
    {ScriptLineSource::Sharpen, u"滤镜", u"锐化滤镜"},
    {ScriptLineSource::Denoise, u"滤镜", u"降噪滤镜"},
    {ScriptLineSource::Tweak, u"综合滤镜", u""},
    {ScriptLineSource::Trim, u"段落截取-计算器", u"段落截取的代码为"},
    {ScriptLineSource::Levels, u"Levels", u""},
    {ScriptLineSource::Flip, u"倒转图像(头下脚上)", u""},
}};

// The pane may hand its text back with either line end.
QStringList linesOf(const QString& text)
{
    QString plain = text;
    // Replacing "\r\n" first keeps a stray "\r" off each line, which would make an unedited line
    // compare unequal.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return plain.split(QLatin1Char('\n'));
}

} // namespace

std::optional<LineOrigin> generatedLineOrigin(const QString& generated, const QString& current,
                                              int line)
{
    if (line < firstFormLine || line > generatedLines)
        return std::nullopt;
    const QStringList made = linesOf(generated);
    const QStringList now = linesOf(current);
    // Another line count means lines were added or removed, so numbers no longer line up; an
    // edited line no longer came from the form.
    if (made.size() != generatedLines || now.size() != generatedLines ||
        made[line - 1] != now[line - 1])
        return std::nullopt;
    const Origin& origin = origins[static_cast<size_t>(line - firstFormLine)];
    return LineOrigin{origin.source, QString::fromUtf16(origin.group),
                      QString::fromUtf16(origin.control)};
}

} // namespace morvane
