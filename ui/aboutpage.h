#pragma once

class QToolButton;
class QWidget;

namespace morvane {

struct Services;
class BackdropLabel;
class Hyperlink;
class TextBox;
class TunePlayer;

// " 关于 ": the program's description, links, mail address, and the song and poem buttons.
struct AboutPage
{
    BackdropLabel* description; // 标签31
    Hyperlink* checkUpdates;    // 超级链接框3
    Hyperlink* blog;            // 超级链接框2
    Hyperlink* donate;          // 超级链接框1
    TextBox* mail;              // 编辑框3
    QToolButton* song;          // 超级按钮1
    QToolButton* poem;          // 超级按钮2
};
AboutPage buildAboutPage(QWidget* canvas);

// The song button plays ":/tunes/song.mid" (from the start again on every click), a double-click
// on the description stops it, and the poem button shows the poem through services.message.
// The player must outlive the page.
void wireAboutPage(const AboutPage& page, TunePlayer& player, const Services& services);

} // namespace morvane
