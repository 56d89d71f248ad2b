/*
 * Builds the help tab: a caption, a black-on-green box holding a multi-CD joining example with
 * notes on source calls, two picture boxes, and a change-notes box that is filled but hidden. The
 * caption and picture boxes are painted in the page colour. Each builder places its widget on the
 * same canvas at fixed coordinates, and buildHelpPage collects the pointers.
 */
#include "ui/helppage.h"

#include "ui/form.h"
#include "ui/widgets/colours.h"

#include <QPlainTextEdit>

namespace morvane {
namespace {

using namespace form;

QString joinExample()
{
    // Each empty QString becomes a blank line once joined; the run of 69 '=' separates the script
    // from the notes.
    const QString lines[] = {
        QStringLiteral("A=DirectShowSource(\"E:\\movie\\CD1.avi\", fps=23.976, convertfps=true)"
                       ".ConvertToYV12().TextSub(\"E:\\movie\\CD1.ass\")"),
        QString(),
        QStringLiteral("B=DirectShowSource(\"E:\\movie\\CD2.avi\", fps=23.976, convertfps=true)"
                       ".ConvertToYV12().TextSub(\"E:\\movie\\CD2.ass\")"),
        QString(),
        QStringLiteral("final=A+B"),
        QStringLiteral("return final"),
        QString(69, QLatin1Char('=')),
        QStringLiteral("关于挂载方式的转载说明："),
        QStringLiteral("源媒体读取"),
        QStringLiteral("1. DirectShowSource()：借系统里装好的 DirectShow 解码器打开媒体，"
                       "常见的视频格式几乎都能读，例如 DirectShowSource(\"e:\\vob\\ss.VOB\")。"
                       "文件帧率不固定时，可加 fps= 与 convertfps=true 把帧率定下来。"),
        QStringLiteral("2. AVISource()：通过系统中安装的编解码器读取 AVI 文件，例如 "
                       "AVISource(e:\\avi\\1.avi,false)，其中 false 表示关掉音频，只取画面。"),
        QStringLiteral("3. mpeg2source()：读取 DVD 上的 MPEG-2 视频。要先为 VOB 生成 .d2v "
                       "索引文件并加载相应的插件，再把 .d2v 交给它。"),
        QStringLiteral("以上只是最常用的写法，更多参数和用法请上网搜索。"),
    };
    // Joined with "\r\n" and no line end after the last line.
    return QStringList(std::begin(lines), std::end(lines)).join(QStringLiteral("\r\n"));
}

// Text for the change-notes box, which buildHelpPage fills and then hides.
QString changeNotes()
{
    return QStringLiteral(
        "2026-01-18  帮助页加入多CD合并的脚本例子和三种挂载方式的说明。\r\n"
        "2026-02-07  关于页换上自己画的背景、按钮图片和毛笔光标；双击说明文字可停下音乐。\r\n"
        "2026-02-21  窗口图标也改为自己画的：16色的32与16像素两幅，外加256色的32像素一幅。\r\n"
        "2026-03-02  图片只在它所在的页面显示时才载入，换到别的页面就释放。");
}

void fillBackground(QWidget* widget, const QColor& colour)
{
    // Without auto-fill a child widget does not paint its Window colour, so the palette change
    // alone would not show.
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
}

QPlainTextEdit* exampleBox(QWidget* canvas)
{
    auto* box = place(new QPlainTextEdit(canvas), QStringLiteral("编辑框57"), 16, 58, 444, 278);
    // A scroll bar is always shown, and lines wrap instead of scrolling sideways.
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, QColor(0, 255, 0));
    box->setPalette(p);
    box->setPlainText(joinExample());
    return box;
}

QLabel* pictureBox(QWidget* canvas, const QString& name, int x, int y, int w, int h)
{
    // A label never scales its picture: it sits at the top left and is cut off at the edges.
    QLabel* box = label(canvas, name, QString(), x, y, w, h);
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The page colour shows wherever the picture does not cover the box.
    fillBackground(box, colours::page);
    return box;
}

} // namespace

HelpPage buildHelpPage(QWidget* canvas)
{
    HelpPage p{};
    p.caption = label(canvas, QStringLiteral("标签28"),
                      QStringLiteral("多CD合并的脚本例子+挂载方式的说明："), 8, 37, 232, 24);
    // Centres the caption in its 232-pixel width, painted in the page colour like the picture
    // boxes.
    p.caption->setAlignment(Qt::AlignCenter);
    fillBackground(p.caption, colours::page);

    p.example = exampleBox(canvas);
    p.picture = pictureBox(canvas, QStringLiteral("图片框1"), 19, 343, 176, 176);
    p.animation = pictureBox(canvas, QStringLiteral("图片框2"), 271, 393, 208, 160);

    p.changeNotes =
        place(new QPlainTextEdit(canvas), QStringLiteral("编辑框11"), 104, 376, 272, 152);
    p.changeNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    p.changeNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    p.changeNotes->setPlainText(changeNotes());
    // Built and filled but hidden right away; nothing here shows it again.
    p.changeNotes->hide();
    return p;
}

} // namespace morvane
