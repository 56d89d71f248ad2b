#pragma once

#include <QString>
#include <QStringList>

namespace morvane {

// A fragment recipe: literal pieces with the inputs' texts between them, so that
// pieces.size() == inputs + 1. Texts go in verbatim: nothing is trimmed, checked or converted.
struct Recipe
{
    QStringList pieces;

    qsizetype inputCount() const { return pieces.size() - 1; }
    // Missing inputs count as empty texts; surplus inputs are ignored.
    QString apply(const QStringList& inputs) const;
};

namespace recipes {
const Recipe& crop();           // crop(l,t,-r,-b)
const Recipe& resize();         // LanczosResize(w,h)
const Recipe& borders();        // AddBorders(l,t,r,b)
const Recipe& sharpenChecked(); // Sharpen(a): right after the group is switched on
const Recipe& sharpenChanged(); //  Sharpen(a): after any later change of the amount
const Recipe& tweak();          // Tweak(h,s,b,c)
const Recipe& levels();         // Levels(il,g,ih,ol,oh) with a trailing blank
const Recipe& textSub();        // TextSub("path")
const Recipe& vobSub();         // VobSub("path")
} // namespace recipes

// The amount written each time sharpen is switched on, whatever the amount box held before.
inline const QString sharpenDefaultAmount = QStringLiteral("0.2");

QString denoiseFragment();                          // undot()
QString addDenoise(const QString& currentFragment); // one more .undot()
QString flipFragment();                             // FlipVertical()

// A subtitle row's value: empty for an empty path (exactly zero characters), else the call.
QString textSubFragment(const QString& path);
QString vobSubFragment(const QString& path);

} // namespace morvane
