#include "core/script.h"

#include <QRegularExpression>
#include <QStringList>

namespace morvane {
namespace {

QString pluginLine(const QString& folder, QChar separator, const QString& file)
{
    return QStringLiteral("LoadPlugin(\"") + folder + separator + QStringLiteral("LP") + separator +
           file + QStringLiteral("\")\r\n");
}

} // namespace

QString pluginHeader(const QString& programFolder, QChar separator)
{
    return pluginLine(programFolder, separator, QStringLiteral("UnDot.dll")) +
           QStringLiteral("#加载降噪滤镜\r\n") +
           pluginLine(programFolder, separator, QStringLiteral("VSFilter.dll")) +
           QStringLiteral("#加载字幕插件\r\n") +
           pluginLine(programFolder, separator, QStringLiteral("DGDecode.dll")) +
           QStringLiteral("#加载用于解码DVD（.d2v）的mpeg2格式的插件\r\n");
}

QString frameRateArg(int frameRateIndex, const QString& frameRateText)
{
    // A typed rate leaves no item selected (-1), which counts as "not the first item".
    return frameRateIndex == 0 ? QString() : QLatin1Char(',') + frameRateText;
}

QString convertFpsArg(int loaderIndex, const QString& frameRateArg)
{
    // Only DirectShowSource takes a frame rate.
    return loaderIndex == 0 ? frameRateArg + QStringLiteral(",convertFPS=True") : QString();
}

QString sourceArgs(const QString& videoPath, const QString& convertFpsArg)
{
    return QStringLiteral("(\"") + videoPath + QLatin1Char('"') + convertFpsArg + QLatin1Char(')');
}

int trimStart(const QString& trim)
{
    // AviSynth's names are not case-sensitive, and the box may have been typed in.
    static const QRegularExpression call(QStringLiteral(R"(^\s*trim\s*\(\s*(\d{1,9})\s*[,)])"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = call.match(trim);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

GeneratedScript composeScript(const ScriptSettings& s)
{
    GeneratedScript g;
    g.pluginHeader = pluginHeader(s.programFolder, s.separator);
    g.frameRateArg = frameRateArg(s.frameRateIndex, s.frameRateText);
    g.convertFpsArg = convertFpsArg(s.loaderIndex, g.frameRateArg);
    g.sourceArgs = sourceArgs(s.videoPath, g.convertFpsArg);

    // The header brings lines 1 to 6 with their line ends; line 7 stays empty. Every line after
    // it is kept even when empty, so a script always has the same 22-line shape.
    const QStringList body = {
        QString(),
        s.loaderText + g.sourceArgs,
        s.colourSpaceText + QStringLiteral("()"),
        s.crop,
        s.resize,
        s.subtitle1,
        s.subtitle2,
        s.subtitle3,
        s.vobSub,
        s.borders,
        s.sharpen,
        s.denoise,
        s.tweak,
        s.trim,
        s.levels,
        s.flip,
    };
    g.text = g.pluginHeader + body.join(QStringLiteral("\r\n"));
    // The empty line, the loader and the colour space: the same lines as the script's, so that
    // the source is exactly what the result starts from.
    g.source = g.pluginHeader + body.mid(0, 3).join(QStringLiteral("\r\n"));
    g.sourceFirst = trimStart(s.trim);
    return g;
}

} // namespace morvane
