/*
 * Builds the " 主要 " tab's widgets on a given canvas and returns pointers to them in a MainPage;
 * nothing here connects their signals. buildMainPage fills the struct in three passes: source
 * settings, then crop and resize, then subtitles. Each pass places controls at fixed pixel
 * rectangles. The main window later groups and wires these widgets by list index, so the list
 * sizes and orders set here are part of its contract.
 */
#include "ui/mainpage.h"

#include "ui/form.h"
#include "ui/widgets/droptarget.h"
#include "ui/widgets/frameratebox.h"

namespace morvane {
namespace {

using namespace form;

void buildSource(MainPage& p, QWidget* tab)
{
    // The main window's drop target, video picker and script line links all write to or point at
    // this box.
    p.videoPath = place(new TextBox(QStringLiteral("编辑框1"), tab), QStringLiteral("编辑框1"), 8,
                        36, 361, 30);
    p.videoPath->setBackground(Qt::white);
    p.chooseVideo = button(tab, QStringLiteral("按钮2"), QStringLiteral("视频"), 372, 37, 39, 28);
    // MainWindow::chooseVideo enables this button once a video has been chosen, and
    // OutsidePrograms receives it together with the path box.
    p.videoInfo = button(tab, QStringLiteral("按钮之视频信息"), QStringLiteral("查视频信息"), 422,
                         32, 49, 37, false);
    p.videoDrop = new DropTarget(QStringLiteral("拖放对象1"), tab);

    frame(tab, QStringLiteral("分组框9"), QStringLiteral("挂载方式"), 7, 77, 158, 56);
    // readForm passes on both the index and the text of the chosen item. loaderChosen enables the
    // frame rate only for the exact text DirectShowSource, so renaming or reordering these items
    // changes what the script receives.
    p.loader = list(tab, QStringLiteral("组合框4"),
                    {QStringLiteral("DirectShowSource"), QStringLiteral("AVISource"),
                     QStringLiteral("MPEG2Source")},
                    false, 18, 98, 138, 20);
    frame(tab, QStringLiteral("分组框4"), QStringLiteral("帧率"), 176, 77, 138, 56);
    p.frameRate = place(new FrameRateBox(tab), QStringLiteral("组合框1"), 194, 98, 105, 20);
    // restoreStartState selects item 0 at every start. readForm sends both the selected index and
    // the text.
    p.frameRate->addItems({QStringLiteral("不改变帧率"), QStringLiteral("23.976"),
                           QStringLiteral("25.000"), QStringLiteral("29.970"),
                           QStringLiteral("自己填写帧率")});
    frame(tab, QStringLiteral("分组框10"), QStringLiteral("颜色环境"), 325, 77, 146, 56);
    p.colourSpace = list(tab, QStringLiteral("组合框2"),
                         {QStringLiteral("ConvertToYV12"), QStringLiteral("ConvertToYUY2"),
                          QStringLiteral("ConvertToRGB"), QStringLiteral("ConvertToRGB24"),
                          QStringLiteral("ConvertToRGB32")},
                         false, 338, 98, 123, 20);
}

void buildCropAndResize(MainPage& p, QWidget* tab)
{
    auto* cropFrame = frame(tab, QStringLiteral("分组框2"), QStringLiteral("裁剪(数字必须为偶数)"),
                            22, 148, 200, 120);
    // The switch is a child of the frame, at frame coordinates. The number boxes belong to the
    // tab, at tab coordinates around it, so moving the frame leaves them behind.
    p.cropSwitch = check(cropFrame, QStringLiteral("选择框1"), QString(), 16, 14, 48, 23);
    const QString zero = QStringLiteral("0");
    // Placed as a cross: left, top, right, bottom. The list order is the order FilterGroup
    // receives with recipes::crop(), and the first box is where crop lines link to.
    p.cropInputs = {input(tab, QStringLiteral("编辑框6"), zero, 46, 200, 30, 23),
                    input(tab, QStringLiteral("编辑框7"), zero, 101, 170, 30, 23),
                    input(tab, QStringLiteral("编辑框8"), zero, 161, 200, 30, 23),
                    input(tab, QStringLiteral("编辑框9"), zero, 101, 214, 30, 23)};
    p.cropFragment = fragmentBox(tab, QStringLiteral("编辑框10"), 42, 239, 160, 24);
    // NoFocus keeps this box out of the Tab order. readForm still reads its text as the crop
    // fragment.
    p.cropFragment->setFocusPolicy(Qt::NoFocus);

    auto* resizeFrame =
        frame(tab, QStringLiteral("分组框1"), QStringLiteral("调整宽高比"), 254, 148, 200, 120);
    p.resizeSwitch = check(resizeFrame, QStringLiteral("选择框2"), QString(), 16, 14, 48, 23);
    // Unlike the crop boxes, these start with the captions 宽 and 高 as their text, not 0.
    p.resizeInputs = {
        input(tab, QStringLiteral("编辑框12"), QStringLiteral("宽"), 285, 198, 48, 23),
        input(tab, QStringLiteral("编辑框13"), QStringLiteral("高"), 376, 198, 48, 23)};
    p.resizeFragment = fragmentBox(tab, QStringLiteral("编辑框14"), 275, 239, 160, 24);
    p.resizeFragment->setFocusPolicy(Qt::NoFocus);
}

QPushButton* subtitleButton(QWidget* parent, const QString& name, int x, int y)
{
    return button(parent, name, QStringLiteral("字幕"), x, y, 50, 28, false);
}

void buildSubtitles(MainPage& p, QWidget* tab)
{
    auto* textFrame = frame(tab, QStringLiteral("分组框3"),
                            QStringLiteral("添加字幕（srt、ssa、ass、等）"), 7, 277, 465, 160);
    // Row 1's switch, path box, picker and drop target belong to the tab at tab coordinates, while
    // rows 2 and 3 sit in textFrame. Row 1 at tab (48, 310) is frame (41, 33), in line with row
    // 2's (41, 74).
    p.textSubSwitch = check(tab, QStringLiteral("选择框4"), QString(), 24, 289, 48, 23);
    label(textFrame, QStringLiteral("标签3"), QStringLiteral("字幕1"), 8, 42, 30, 16);
    label(textFrame, QStringLiteral("标签4"), QStringLiteral("字幕2"), 7, 80, 30, 16);
    label(textFrame, QStringLiteral("标签5"), QStringLiteral("字幕3"), 7, 122, 30, 16);
    // wireMainPage and attachDropTargets index these three lists in parallel for i = 0..2, so each
    // must hold exactly three entries in row order.
    p.textSubPaths = {pathBox(tab, QStringLiteral("编辑框2"), 48, 310, 360, 30),
                      pathBox(textFrame, QStringLiteral("编辑框18"), 41, 74, 360, 30),
                      pathBox(textFrame, QStringLiteral("编辑框17"), 41, 117, 360, 30)};
    p.textSubPickers = {subtitleButton(tab, QStringLiteral("按钮3"), 414, 309),
                        subtitleButton(textFrame, QStringLiteral("按钮8"), 407, 73),
                        subtitleButton(textFrame, QStringLiteral("按钮9"), 407, 118)};
    p.textSubDrops = {new DropTarget(QStringLiteral("拖放对象2"), tab),
                      new DropTarget(QStringLiteral("拖放对象3"), textFrame),
                      new DropTarget(QStringLiteral("拖放对象4"), textFrame)};

    auto* imageFrame = frame(tab, QStringLiteral("分组框5"), QStringLiteral("添加字幕（idx、sub）"),
                             7, 447, 465, 95);
    p.vobSubSwitch = check(imageFrame, QStringLiteral("选择框5"), QString(), 17, 16, 48, 23);
    label(imageFrame, QStringLiteral("标签7"), QStringLiteral("字幕1"), 7, 47, 30, 16);
    p.vobSubPath = pathBox(imageFrame, QStringLiteral("编辑框24"), 41, 42, 360, 30);
    p.vobSubPicker = subtitleButton(imageFrame, QStringLiteral("按钮10"), 408, 41);
    p.vobSubDrop = new DropTarget(QStringLiteral("拖放对象5"), imageFrame);
    // All four subtitle drop targets are set not to accept files; the video drop target keeps its
    // default.
    for (DropTarget* drop : std::as_const(p.textSubDrops))
        drop->setAcceptsFiles(false);
    p.vobSubDrop->setAcceptsFiles(false);
}

} // namespace

MainPage buildMainPage(QWidget* canvas)
{
    // Value-initialised, so any pointer that a pass does not set stays null.
    MainPage page{};
    buildSource(page, canvas);
    buildCropAndResize(page, canvas);
    buildSubtitles(page, canvas);
    return page;
}

} // namespace morvane
