/*
 * Builds the about page's controls on the canvas at fixed positions, each with its object name,
 * and then connects them to a tune player and the message service. buildAboutPage only creates and
 * places widgets and returns pointers to them in an AboutPage. wireAboutPage must come after it,
 * because it connects signals through those pointers. The song button and the description's
 * double-click share the same TunePlayer, which the lambdas hold by reference. The poem button
 * goes through whatever message function the services held when the page was wired.
 */
#include "ui/aboutpage.h"

#include "tunes/tuneplayer.h"
#include "ui/form.h"
#include "ui/services.h"
#include "ui/widgets/backdroplabel.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/hyperlink.h"
#include "ui/widgets/textbox.h"

#include <QFile>
#include <QToolButton>

namespace morvane {
namespace {

using namespace form;

// Where the brush cursor's tip is drawn in its 32 x 32 picture.
constexpr QPoint brushTip{3, 28};

// The label's text; its last line tells the user that a double-click stops the music, which
// wireAboutPage connects to player.stop().
QString description()
{
    return QStringLiteral("Morvane 3.0\n\n"
                          "为 AviSynth 编写脚本的小工具。\n"
                          "选好视频和字幕，勾上要用的裁剪、缩放、\n"
                          "加黑边、锐化、降噪、色彩调整等选项，\n"
                          "点“生成”就得到完整的 AVS 脚本，\n"
                          "可以马上预览、另存，或交给外部播放器查看。\n\n"
                          "双击这里可以停下音乐。");
}

QString poemText()
{
    // The title and author lines are each pushed right by these 31 spaces, while the two verse
    // lines start at the left edge.
    const QString indent(31, QLatin1Char(' '));
    // Four lines joined by "\r\n": title, author and two verse lines, with no line end after the
    // last.
    return QStringList{
        indent + QStringLiteral("《晨思》"), indent + QStringLiteral("作者：墨凡 "),
        QStringLiteral("晨光初透竹帘东，露湿青阶草色浓。一盏清茶烟袅袅，半窗疏影鸟匆匆。"),
        QStringLiteral("闲翻旧卷思前事，静听流泉入梦中。莫道浮生多碌碌，心安何处不春风。")}
        .join(QStringLiteral("\r\n"));
}

BackdropLabel* descriptionLabel(QWidget* canvas)
{
    // Fills the canvas from y 29 to 579 across 478 pixels, so it lies behind the links, mail box
    // and buttons placed later.
    auto* label =
        place(new BackdropLabel(description(), canvas), QStringLiteral("标签31"), 0, 29, 478, 550);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // form::font puts installed CJK fonts behind the named one, so the text still shows where that
    // font is missing.
    label->setFont(font(QStringLiteral("经典行书简"), 16));
    // palette() gives a copy, so the colour only takes effect once the copy is set back on the
    // label.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colours::violet);
    label->setPalette(p);
    return label;
}

// Every link sits at x 8 and is 72 by 32, so only y tells them apart: 40, 77 and 114 leave 5
// pixels between them. The address is read as Latin-1, so it must be plain ASCII.
Hyperlink* link(QWidget* canvas, const QString& name, const QString& caption, const char* address,
                int y)
{
    return place(new Hyperlink(caption, QUrl(QString::fromLatin1(address)), canvas), name, 8, y, 72,
                 32);
}

TextBox* mailBox(QWidget* canvas)
{
    auto* box = place(new TextBox(QStringLiteral("编辑框3"), canvas), QStringLiteral("编辑框3"),
                      321, 98, 148, 16);
    box->setFrame(false);
    box->setAlignment(Qt::AlignCenter);
    box->setFont(font(QStringLiteral("方正卡通简体"), 12));
    box->setBackground(Qt::white);
    QPalette p = box->palette();
    p.setColor(QPalette::Text, colours::violet);
    box->setPalette(p);
    box->setText(QStringLiteral("邮箱 dev@morvane.org"));
    box->setCursorPosition(0); // the box is narrower than its text: show where it starts
    return box;
}

QToolButton* pictureButton(QWidget* canvas, const QString& picture, QSize size)
{
    auto* button = new QToolButton(canvas);
    button->setIcon(QIcon(picture));
    button->setIconSize(size);
    // Auto-raise draws the button flat, with only its picture and text, until the pointer is over
    // it.
    button->setAutoRaise(true);
    return button;
}

QToolButton* songButton(QWidget* canvas)
{
    auto* button = place(pictureButton(canvas, QStringLiteral(":/pictures/song.png"), {48, 48}),
                         QStringLiteral("超级按钮1"), 10, 475, 72, 67);
    button->setText(QStringLiteral("来首歌"));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFont(font(QStringLiteral("楷体"), 16));
    return button;
}

QToolButton* poemButton(QWidget* canvas)
{
    auto* button = place(pictureButton(canvas, QStringLiteral(":/pictures/poem.png"), {32, 48}),
                         QStringLiteral("超级按钮2"), 440, 511, 32, 48);
    // The hotspot is set to the brush tip, so a click lands where the tip is drawn and not at the
    // picture's centre.
    button->setCursor(
        QCursor(QPixmap(QStringLiteral(":/pictures/poem-cursor.png")), brushTip.x(), brushTip.y()));
    return button;
}

void playSong(TunePlayer& player)
{
    // Read at every click: the tune is small, and nothing is held while no one asks for it.
    QFile song(QStringLiteral(":/tunes/song.mid"));
    // If the resource cannot be opened, the click does nothing and shows nothing.
    if (song.open(QIODevice::ReadOnly))
        player.play(song.readAll());
}

} // namespace

AboutPage buildAboutPage(QWidget* canvas)
{
    // Value-initialised so each pointer starts null before the helpers fill it.
    AboutPage p{};
    p.description = descriptionLabel(canvas);
    p.checkUpdates = link(canvas, QStringLiteral("超级链接框3"), QStringLiteral("检查更新"),
                          "https://github.com/morvane/morvane/releases", 40);
    p.blog = link(canvas, QStringLiteral("超级链接框2"), QStringLiteral("百度博客"),
                  "https://github.com/morvane/morvane/wiki", 77);
    p.donate = link(canvas, QStringLiteral("超级链接框1"), QStringLiteral("捐助作者"),
                    "https://github.com/sponsors/morvane", 114);
    p.mail = mailBox(canvas);
    p.song = songButton(canvas);
    p.poem = poemButton(canvas);
    return p;
}

void wireAboutPage(const AboutPage& page, TunePlayer& player, const Services& services)
{
    // The song button is the context object, so the connection ends when the button is destroyed;
    // the player is held by reference and must outlive it.
    QObject::connect(page.song, &QToolButton::clicked, page.song, [&player] { playSong(player); });
    QObject::connect(page.description, &BackdropLabel::doubleClicked, page.description,
                     [&player] { player.stop(); });
    // The message function is copied once, when the page is wired, and checked for emptiness at
    // each click; a later change to services.message is not seen.
    QObject::connect(page.poem, &QToolButton::clicked, page.poem, [message = services.message] {
        if (message)
            message(poemText(), MessageIcon::Information, QStringLiteral("晨思"));
    });
}

} // namespace morvane
