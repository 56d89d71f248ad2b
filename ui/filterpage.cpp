/*
 * Builds the filter tab's three groups, each helper filling its part of one FilterPage. Only the
 * sharpen switch, amount and fragment are children of their group box; the denoise, Tweak and hint
 * controls belong to the tab itself and are drawn over the frames, which frame() lowers so they
 * stay visible. buildFilterPage calls the helpers in order, so later controls sit above earlier
 * ones.
 */
#include "ui/filterpage.h"

#include "ui/form.h"

namespace morvane {
namespace {

using namespace form;

const QString sharpenHint = QStringLiteral("一般取值在0.3-0.6之间，常用在VCD上配合FluxSmooth");
const QString tweakExplanation = QStringLiteral(
    "Tweak\r\n调整：可以调节色度，饱和度，亮度，对比度。\r\n色度：-180.0～180.0，默认0.0。"
    "正数趋向红色，负数趋向绿色。\r\n饱和度：0.0～10.0，默认1.0。0.0为黑白。\r\n"
    "亮度：-255.0～255.0，默认0.0。(*一般在0－30之间，以15－20为宜)\r\n对比度：0.0～10.0，默认1."
    "0。");

void buildBorders(FilterPage& p, QWidget* tab)
{
    auto* box = frame(tab, QStringLiteral("分组框6"), QStringLiteral("加黑边"), 116, 37, 200, 136);
    p.bordersSwitch = check(box, QStringLiteral("选择框3"), QString(), 16, 16, 48, 23);
    const QString zero = QStringLiteral("0");
    // By their positions the four inputs are the left, top, right and bottom of a cross, in that
    // order in the list.
    p.bordersInputs = {input(box, QStringLiteral("编辑框4"), zero, 34, 48, 30, 23),
                       input(box, QStringLiteral("编辑框5"), zero, 78, 22, 30, 23),
                       input(box, QStringLiteral("编辑框26"), zero, 126, 48, 30, 23),
                       input(box, QStringLiteral("编辑框27"), zero, 78, 76, 30, 23)};
    p.bordersFragment = fragmentBox(box, QStringLiteral("编辑框28"), 20, 105, 160, 24);
}

void buildSharpenAndDenoise(FilterPage& p, QWidget* tab)
{
    auto* box = frame(tab, QStringLiteral("分组框8"), QStringLiteral("滤镜"), 7, 182, 465, 138);
    p.sharpenSwitch =
        check(box, QStringLiteral("选择框7"), QStringLiteral("锐化滤镜"), 53, 16, 92, 16);
    p.sharpenAmount = input(box, QStringLiteral("编辑框30"), QString(), 90, 34, 30, 23);
    p.sharpenFragment = fragmentBox(box, QStringLiteral("编辑框31"), 48, 69, 131, 23);
    // The hint belongs to the tab and not the box, so its coordinates are the tab's own.
    label(tab, QStringLiteral("标签8"), sharpenHint, 59, 278, 122, 36)->setWordWrap(true);

    p.denoiseSwitch =
        check(tab, QStringLiteral("选择框6"), QStringLiteral("降噪滤镜"), 283, 215, 77, 16);
    // White at start; it takes the button-face colour only once the group is switched off.
    p.denoiseFragment = fragmentBox(tab, QStringLiteral("编辑框29"), 264, 252, 144, 23);
    // Starts disabled, like the option inputs.
    p.denoiseAdd =
        button(tab, QStringLiteral("按钮4"), QStringLiteral("再添加一个"), 280, 287, 80, 24, false);
}

void buildTweak(FilterPage& p, QWidget* tab)
{
    // The frame is only drawn; the Tweak switch and inputs are not its children.
    frame(tab, QStringLiteral("分组框12"), QStringLiteral("综合滤镜"), 72, 337, 308, 192);
    p.tweakSwitch = check(tab, QStringLiteral("选择框11"), QString(), 95, 355, 48, 16);
    // The initial texts 0, 1, 0, 1 are the defaults that the explanation gives for hue,
    // saturation, brightness and contrast, in the same left-to-right order.
    p.tweakInputs = {input(tab, QStringLiteral("编辑框52"), QStringLiteral("0"), 119, 379, 30, 23),
                     input(tab, QStringLiteral("编辑框53"), QStringLiteral("1"), 175, 379, 30, 23),
                     input(tab, QStringLiteral("编辑框54"), QStringLiteral("0"), 239, 379, 30, 23),
                     input(tab, QStringLiteral("编辑框55"), QStringLiteral("1"), 303, 379, 30, 23)};
    label(tab, QStringLiteral("标签27"), tweakExplanation, 85, 398, 288, 98)->setWordWrap(true);
    p.tweakFragment = fragmentBox(tab, QStringLiteral("编辑框56"), 121, 496, 210, 23);
}

} // namespace

FilterPage buildFilterPage(QWidget* canvas)
{
    FilterPage page{};
    buildBorders(page, canvas);
    buildSharpenAndDenoise(page, canvas);
    buildTweak(page, canvas);
    return page;
}

} // namespace morvane
