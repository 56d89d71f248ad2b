/*
 * Creates the right-hand panel's widgets at fixed pixel positions, given as x, y, width and
 * height, and returns pointers to those the window must wire up. Widgets made with the window as
 * parent are placed in window coordinates. Those made inside a group box are placed relative to
 * that box.
 */
#include "ui/sidepanel.h"

#include "ui/form.h"
#include "ui/widgets/droptarget.h"
#include "ui/widgets/scriptpane.h"
#include "ui/widgets/tiledpicture.h"

namespace morvane {

using namespace form;

SidePanel buildSidePanel(QWidget* window)
{
    SidePanel p{};
    // The label is one line high, so only the caption's first line shows; the hint after the line
    // break stays in its text unseen.
    auto* caption = label(window, QStringLiteral("标签2"),
                          QStringLiteral("AVS脚本：\r\n双击编辑框的话，编辑框将扩大方便查看编辑"),
                          485, 3, 299, 16);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The pane is made with the same object name that place() receives.
    p.scriptPane = place(new ScriptPane(QStringLiteral("超级编辑框1"), window),
                         QStringLiteral("超级编辑框1"), 485, 22, 300, 410);
    // Keeps the family that songFont gives, at 9 points instead of 12.
    QFont paneFont = songFont(12);
    paneFont.setPointSize(9);
    p.scriptPane->setFont(paneFont);

    p.generate =
        button(window, QStringLiteral("按钮1生成AVS"), QStringLiteral(" 生成 "), 484, 447, 50, 38);
    p.generate->setFont(songFont(14));
    auto* preview =
        frame(window, QStringLiteral("分组框7"), QStringLiteral("简单预览"), 540, 434, 192, 56);
    // A child of the preview box, so its 4,16 lies at 544,450 in the window; play and pause are
    // children of the window, drawn over the same box.
    p.mount = button(preview, QStringLiteral("按钮12"), QStringLiteral("挂载到预览"), 4, 16, 70, 32,
                     false);
    p.play =
        button(window, QStringLiteral("按钮7"), QStringLiteral("播放"), 620, 452, 50, 28, false);
    p.pause =
        button(window, QStringLiteral("按钮11"), QStringLiteral("暂停"), 674, 452, 50, 28, false);
    p.saveAs = button(window, QStringLiteral("按钮6"), QStringLiteral("另存为"), 737, 447, 50, 38);
    p.saveAs->setFont(songFont(14));

    p.playerFrame = frame(window, QStringLiteral("分组框17"),
                          QStringLiteral("详细预览-拖放播放器图标至此也可"), 493, 490, 288, 56);
    // A DropTarget only receives drops on an area passed to attach(), which this function does not
    // call.
    p.playerDrop = new DropTarget(QStringLiteral("拖放对象6"), p.playerFrame);
    // Placed at 128,17 inside the player box, so it sits at 621,507 in the window.
    p.playerIcon = place(new TiledPicture(QStringLiteral("图片框播放器图标"), p.playerFrame),
                         QStringLiteral("图片框播放器图标"), 128, 17, 32, 32);
    p.playerIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // These two buttons belong to the window, not the box, but their y positions 506 and 498 fall
    // inside its span of 490 to 546.
    p.playExternally = button(window, QStringLiteral("按钮详细预览播放"), QStringLiteral("播放"),
                              511, 506, 73, 32, false);
    p.choosePlayer = button(window, QStringLiteral("按钮设置播放器"), QStringLiteral("设置播放器"),
                            697, 498, 80, 45);
    return p;
}

} // namespace morvane
