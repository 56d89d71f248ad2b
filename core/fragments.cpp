/*
 * Builds AviSynth script fragments by putting user texts between a recipe's literal pieces. Each
 * recipe is made on its first call and kept in a function-local static, so the returned reference
 * stays valid to the end of the program. Denoise and flip fragments are fixed texts, and each
 * subtitle fragment is empty for an empty path.
 */
#include "core/fragments.h"

namespace morvane {

QString Recipe::apply(const QStringList& inputs) const
{
    // value(0) gives an empty text for a recipe without pieces. Crop with inputs {"8","0","4","2"}
    // gives "crop(" + "8" + "," + "0" + ",-" + "4" + ",-" + "2" + ")", which is crop(8,0,-4,-2).
    QString fragment = pieces.value(0);
    for (qsizetype i = 1; i < pieces.size(); ++i)
        fragment += inputs.value(i - 1) + pieces.at(i);
    return fragment;
}

namespace recipes {
namespace {
Recipe make(std::initializer_list<const char*> pieces)
{
    Recipe recipe;
    for (const char* piece : pieces)
        recipe.pieces << QString::fromUtf8(piece);
    return recipe;
}
} // namespace

// The user types positive amounts to cut from the right and bottom; AviSynth wants them as
// negative width and height, so a typed "-4" deliberately becomes "--4".
const Recipe& crop()
{
    static const Recipe r = make({"crop(", ",", ",-", ",-", ")"});
    return r;
}
const Recipe& resize()
{
    static const Recipe r = make({"LanczosResize(", ",", ")"});
    return r;
}
const Recipe& borders()
{
    static const Recipe r = make({"AddBorders(", ",", ",", ",", ")"});
    return r;
}
const Recipe& sharpenChecked()
{
    static const Recipe r = make({"Sharpen(", ")"});
    return r;
}
const Recipe& sharpenChanged()
{
    static const Recipe r = make({" Sharpen(", ")"});
    return r;
}
const Recipe& tweak()
{
    static const Recipe r = make({"Tweak(", ",", ",", ",", ")"});
    return r;
}
const Recipe& levels()
{
    static const Recipe r = make({"Levels(", ",", ",", ",", ",", ") "});
    return r;
}
const Recipe& textSub()
{
    static const Recipe r = make({"TextSub(\"", "\")"});
    return r;
}
const Recipe& vobSub()
{
    static const Recipe r = make({"VobSub(\"", "\")"});
    return r;
}
} // namespace recipes

QString denoiseFragment()
{
    return QStringLiteral("undot()");
}

QString addDenoise(const QString& currentFragment)
{
    // This appends to whatever fragment is there, so "undot()" becomes "undot().undot()", and a
    // second call adds a third.
    return currentFragment + QStringLiteral(".undot()");
}

QString flipFragment()
{
    return QStringLiteral("FlipVertical()");
}

QString textSubFragment(const QString& path)
{
    // The path fills the recipe's only gap: "a.srt" gives TextSub("a.srt").
    return path.isEmpty() ? QString() : recipes::textSub().apply({path});
}

QString vobSubFragment(const QString& path)
{
    return path.isEmpty() ? QString() : recipes::vobSub().apply({path});
}

} // namespace morvane
