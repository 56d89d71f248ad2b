/*
 * Builds the 其他 page's widgets at fixed pixel positions and returns their pointers in an
 * OtherPage; no signal is connected here. The calculator frame is made first. The builders then
 * place some widgets on the canvas and some inside that frame, each in its own parent's
 * coordinates. Every widget is given a parent, so the returned structure holds pointers it does
 * not own.
 */
#include "ui/otherpage.h"

#include "ui/form.h"

namespace morvane {
namespace {

using namespace form;

// An integer box for one of hours, minutes or seconds, starting at "0".
TextBox* timeBox(QWidget* tab, const QString& name, int x, int y)
{
    return numberBox(tab, name, QStringLiteral("0"), InputMode::Integer, x, y, 30, 23);
}

// Read-only boxes with the default background that only a calculation writes.
TextBox* resultBox(QWidget* parent, const QString& name, int x, int y, int w, int h)
{
    return input(parent, name, QString(), x, y, w, h);
}

void buildCalculatorInputs(OtherPage& p, QWidget* tab, QWidget* calc)
{
    auto* startFrame = frame(calc, QStringLiteral("分组框15"), QString(), 5, 13, 201, 80);
    auto* endFrame = frame(calc, QStringLiteral("分组框16"), QString(), 256, 13, 201, 80);
    label(startFrame, QStringLiteral("标签6"), QStringLiteral("输入开始时间"), 58, 11, 85, 16);
    label(endFrame, QStringLiteral("标签30"), QStringLiteral("输入结束时间"), 56, 11, 89, 16);
    auto* arrow = label(calc, QStringLiteral("标签29"), QStringLiteral("→→"), 211, 38, 40, 32);
    arrow->setAlignment(Qt::AlignCenter);
    arrow->setFont(songFont(16));

    // The time boxes sit on the canvas while most of their captions sit in the calc frame, whose
    // origin is (8, 33). The 小时 label at (12, 54) in the frame lands at (20, 87) on the canvas, on
    // the row of the start boxes at y 87.
    p.startTime = {timeBox(tab, QStringLiteral("编辑框34"), 48, 87),
                   timeBox(tab, QStringLiteral("编辑框35"), 112, 87),
                   timeBox(tab, QStringLiteral("编辑框36"), 175, 87)};
    p.endTime = {timeBox(tab, QStringLiteral("编辑框39"), 301, 86),
                 timeBox(tab, QStringLiteral("编辑框40"), 361, 86),
                 timeBox(tab, QStringLiteral("编辑框41"), 424, 86)};
    const QString hours = QStringLiteral("小时");
    const QString minutes = QStringLiteral("分钟");
    const QString seconds = QStringLiteral("秒钟");
    label(calc, QStringLiteral("标签9"), hours, 12, 54, 28, 20);
    label(calc, QStringLiteral("标签10"), minutes, 76, 54, 28, 20);
    label(calc, QStringLiteral("标签14"), seconds, 139, 54, 28, 20);
    // These two captions go on the canvas directly, so their positions are canvas coordinates,
    // unlike their neighbours.
    label(tab, QStringLiteral("标签11"), hours, 271, 86, 28, 20);
    label(calc, QStringLiteral("标签13"), minutes, 326, 54, 28, 20);
    label(tab, QStringLiteral("标签12"), seconds, 395, 86, 28, 20);

    label(calc, QStringLiteral("标签19"), QStringLiteral("填写帧率"), 196, 93, 64, 21);
    p.calcFrameRate =
        list(tab, QStringLiteral("组合框3"),
             {QStringLiteral("23.976"), QStringLiteral("25.000"), QStringLiteral("29.970")}, true,
             193, 148, 96, 20);
    // Clearing the index first leaves no item selected while the text still shows 23.976.
    p.calcFrameRate->setCurrentIndex(-1);
    p.calcFrameRate->setEditText(QStringLiteral("23.976"));
}

void buildCalculatorResults(OtherPage& p, QWidget* tab, QWidget* calc)
{
    p.startTotalSeconds = resultBox(tab, QStringLiteral("编辑框37"), 70, 139, 88, 23);
    p.endTotalSeconds = resultBox(tab, QStringLiteral("编辑框42"), 366, 139, 88, 23);
    label(calc, QStringLiteral("标签15"), QStringLiteral("总秒数"), 21, 106, 41, 23);
    label(calc, QStringLiteral("标签17"), QStringLiteral("总秒数"), 315, 105, 38, 23);
    p.startFrames = resultBox(tab, QStringLiteral("编辑框38"), 70, 182, 88, 23);
    // endFrames goes in the frame: (359, 150) there is (367, 183) on the canvas, level with
    // startFrames at y 182.
    p.endFrames = resultBox(calc, QStringLiteral("编辑框44"), 359, 150, 88, 23);
    label(calc, QStringLiteral("标签16"), QStringLiteral("所取帧数"), 8, 150, 57, 23);
    label(calc, QStringLiteral("标签18"), QStringLiteral("所取帧数"), 300, 150, 63, 23);
    p.calculate = button(calc, QStringLiteral("按钮5"), QStringLiteral("计算"), 196, 147, 72, 32);
    p.reset =
        button(calc, QStringLiteral("按钮13"), QStringLiteral("清空所有计算"), 354, 185, 96, 28);
    label(calc, QStringLiteral("标签20"), QStringLiteral("段落截取的代码为"), 40, 189, 101, 24);
    p.trimFragment = fragmentBox(calc, QStringLiteral("编辑框43"), 145, 189, 184, 24);
}

void buildLevels(OtherPage& p, QWidget* tab)
{
    frame(tab, QStringLiteral("分组框13"), QStringLiteral("Levels"), 86, 268, 308, 160);
    p.levelsSwitch = check(tab, QStringLiteral("选择框10"), QString(), 109, 294, 48, 24);
    const QStringList defaults = {QStringLiteral("0"), QStringLiteral("1.4"), QStringLiteral("255"),
                                  QStringLiteral("0"), QStringLiteral("255")};
    const int inputX[] = {135, 179, 225, 273, 322};
    const int labelX[] = {135, 179, 225, 273, 323};
    label(tab, QStringLiteral("标签26"), QStringLiteral("默认值："), 93, 346, 40, 24);
    // Five inputs, each with a label below it showing its starting value. Object names run 编辑框46
    // to 50 and 标签21 to 25. levelsInputs keeps the inputs in left-to-right order.
    for (int i = 0; i < 5; ++i) {
        p.levelsInputs << input(tab, QStringLiteral("编辑框%1").arg(46 + i), defaults.at(i),
                                inputX[i], 321, 30, 23);
        label(tab, QStringLiteral("标签%1").arg(21 + i), defaults.at(i), labelX[i], 347, 30, 23);
    }
    p.levelsFragment = fragmentBox(tab, QStringLiteral("编辑框51"), 135, 386, 210, 23);
}

void buildFlip(OtherPage& p, QWidget* tab)
{
    frame(tab, QStringLiteral("分组框14"), QStringLiteral("倒转图像(头下脚上)"), 86, 432, 308, 96);
    p.flipSwitch = check(tab, QStringLiteral("选择框9"), QString(), 109, 479, 48, 25);
    p.flipFragment = fragmentBox(tab, QStringLiteral("编辑框45"), 135, 480, 210, 23);
}

} // namespace

OtherPage buildOtherPage(QWidget* canvas)
{
    // Value-initialised, so any pointer a builder leaves unset is null rather than indeterminate.
    OtherPage page{};
    // The calculator frame must exist before the two calculator builders, which parent widgets to
    // it.
    auto* calc = form::frame(canvas, QStringLiteral("分组框11"), QStringLiteral("段落截取-计算器"),
                             8, 33, 465, 224);
    buildCalculatorInputs(page, canvas, calc);
    buildCalculatorResults(page, canvas, calc);
    // Levels and flip go straight on the canvas, below the calculator frame, which ends at y 257
    // (33 + 224).
    buildLevels(page, canvas);
    buildFlip(page, canvas);
    return page;
}

} // namespace morvane
