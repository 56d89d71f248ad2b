/*
 * Builds the bytes a preview script should hold from the main window's current controls, so a soak
 * run has something to compare against. expectedPreviewBytes reads the named child widgets and
 * joins a fixed sequence of lines with "\r\n". That sequence is three plugin loads with their
 * comment lines, a blank line, the source call, the colour-space call, the filter fragments and
 * the subtitle calls. The joined text then has its line breaks normalised as the pane holds them,
 * and wholeScriptBytes turns it into bytes.
 */
#include "tests/soak/expectedscript.h"

#include "tests/support/scriptbytes.h"
#include "tests/ui/controls.h"
#include "ui/widgets/frameratebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

namespace morvane::soak {
namespace {

namespace controls = morvane::test::controls;

QString textOf(const QWidget& window, const QString& name)
{
    return window.findChild<QLineEdit*>(name)->text();
}

bool checked(const QWidget& window, const QString& name)
{
    return window.findChild<QCheckBox*>(name)->isChecked();
}

// A subtitle row gives its call while its group is on and its path holds anything at all.
QString subtitleLine(const QWidget& window, const QString& groupSwitch, const QString& path,
                     const QString& call)
{
    // Both conditions must hold, so a filled path under a switched-off group still gives an empty
    // line. For example, path a.srt with the group on gives TextSub("a.srt").
    const QString text = textOf(window, path);
    if (!checked(window, groupSwitch) || text.isEmpty())
        return {};
    return call + QStringLiteral("(\"") + text + QStringLiteral("\")");
}

QString pluginLine(const QString& folder, const QString& file)
{
#ifdef Q_OS_WIN
    const QString separator = QStringLiteral("\\");
#else
    const QString separator = QStringLiteral("/");
#endif
    // On Windows, folder C:\P and UnDot.dll give LoadPlugin("C:\P\LP\UnDot.dll").
    return QStringLiteral("LoadPlugin(\"") + folder + separator + QStringLiteral("LP") + separator +
           file + QStringLiteral("\")");
}

QString sourceLine(const QWidget& window)
{
    const auto* loader = window.findChild<QComboBox*>(controls::loader);
    const auto* rate = window.findChild<FrameRateBox*>(controls::frameRate);
    QString args = QStringLiteral("(\"") + textOf(window, controls::videoPath) + QLatin1Char('"');
    // Only the loader at index 0 takes extra arguments. A frame-rate item other than 0 adds its
    // text, and convertFPS=True is added either way. For example, v.avi with rate text 25 gives
    // ("v.avi",25,convertFPS=True) after the loader's name.
    if (loader->currentIndex() == 0) {
        if (rate->selectedItem() != 0)
            args += QLatin1Char(',') + rate->currentText();
        args += QStringLiteral(",convertFPS=True");
    }
    return loader->currentText() + args + QLatin1Char(')');
}

// The pane holds lines: any break the texts bring, "\r\n", a lone "\r" or "\n", becomes one
// "\r\n" there (line and paragraph separators are the script-bytes rule's own business).
QString asPaneHoldsIt(QString text)
{
    // The order matters: turning "\r\n" into "\n" first keeps it from becoming two breaks later.
    // For example, "a\r\nb\rc" ends as "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace

QByteArray expectedPreviewBytes(const QWidget& window, const QString& programFolder)
{
    // Every entry is joined, empty ones included, so an empty fragment or an unused subtitle row
    // still leaves an empty line in its place.
    const QStringList lines = {
        pluginLine(programFolder, QStringLiteral("UnDot.dll")),
        QStringLiteral("#加载降噪滤镜"),
        pluginLine(programFolder, QStringLiteral("VSFilter.dll")),
        QStringLiteral("#加载字幕插件"),
        pluginLine(programFolder, QStringLiteral("DGDecode.dll")),
        QStringLiteral("#加载用于解码DVD（.d2v）的mpeg2格式的插件"),
        QString(),
        sourceLine(window),
        window.findChild<QComboBox*>(controls::colourSpace)->currentText() + QStringLiteral("()"),
        textOf(window, controls::cropFragment),
        textOf(window, controls::resizeFragment),
        subtitleLine(window, controls::textSubSwitch, controls::textSub1Path, "TextSub"),
        subtitleLine(window, controls::textSubSwitch, controls::textSub2Path, "TextSub"),
        subtitleLine(window, controls::textSubSwitch, controls::textSub3Path, "TextSub"),
        subtitleLine(window, controls::vobSubSwitch, controls::vobSubPath, "VobSub"),
        textOf(window, controls::bordersFragment),
        textOf(window, controls::sharpenFragment),
        textOf(window, controls::denoiseFragment),
        textOf(window, controls::tweakFragment),
        textOf(window, controls::trimFragment),
        textOf(window, controls::levelsFragment),
        textOf(window, controls::flipFragment),
    };
    // Normalising after the join also catches breaks that the fragments' own texts carry.
    return test::wholeScriptBytes(asPaneHoldsIt(lines.join(QStringLiteral("\r\n"))));
}

} // namespace morvane::soak
