#pragma once

#include <QChar>
#include <QString>

namespace morvane {

// Everything the generated script is made of, read from the form at the moment of generating.
struct ScriptSettings
{
    QString programFolder; // without a trailing separator
    QChar separator = QLatin1Char('\\');

    int loaderIndex = 0; // 0 is DirectShowSource
    QString loaderText;
    int frameRateIndex = 0; // -1 when the user typed a rate: no item selected
    QString frameRateText;
    QString videoPath;
    QString colourSpaceText;

    QString crop;
    QString resize;
    QString subtitle1;
    QString subtitle2;
    QString subtitle3;
    QString vobSub;
    QString borders;
    QString sharpen;
    QString denoise;
    QString tweak;
    QString trim;
    QString levels;
    QString flip;
};

// The intermediates of one generation, and the 22-line script joined by "\r\n".
struct GeneratedScript
{
    QString pluginHeader;
    QString frameRateArg;
    QString convertFpsArg;
    QString sourceArgs;
    QString text;
    // The source alone, as the picture window shows it beside the result: the script up to its
    // colour-space conversion (lines 1 to 9), so that the source comes in the result's colour
    // space and the two compare like for like.
    QString source;
    // The source's frame that the result's first frame shows: where its Trim starts, else 0.
    int sourceFirst = 0;
};

QString pluginHeader(const QString& programFolder, QChar separator);
QString frameRateArg(int frameRateIndex, const QString& frameRateText);
QString convertFpsArg(int loaderIndex, const QString& frameRateArg);
QString sourceArgs(const QString& videoPath, const QString& convertFpsArg);

// The first frame a Trim line keeps, as "Trim(100,200)" names it; 0 for any other line.
int trimStart(const QString& trim);

GeneratedScript composeScript(const ScriptSettings& settings);

} // namespace morvane
