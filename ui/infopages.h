#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QUrl>
#include <functional>

class QPlainTextEdit;
class QToolButton;

namespace morvane {

struct Services;
class TextBox;
class TunePlayer;

// The program's own icon, for the main window and the message boxes.
QIcon programIcon();

// A label whose background can be a picture, repeated to fill it, and which tells of double-clicks.
class BackdropLabel : public QLabel
{
    Q_OBJECT

public:
    explicit BackdropLabel(const QString& text, QWidget* parent = nullptr);

    void setBackdrop(const QPixmap& picture);
    // Back to the plain page colour; the picture is let go.
    void clearBackdrop();
    bool hasBackdrop() const;

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A hyperlink: a caption and its address. Clicking it opens the address and marks it visited. A
// button rather than a label, so that the window's dragging by labels leaves its clicks alone.
class Hyperlink : public QAbstractButton
{
    Q_OBJECT

public:
    Hyperlink(const QString& caption, const QUrl& address, QWidget* parent = nullptr);

    QUrl address() const { return m_address; }
    bool visited() const { return m_visited; }
    // Opens an address: the system's browser, unless a test puts a recorder here.
    std::function<void(const QUrl&)> open;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QUrl m_address;
    bool m_visited = false;
};

// " 帮助 ": a multi-CD joining example with notes on the source calls, and two picture boxes.
struct HelpPage
{
    QLabel* caption;
    QPlainTextEdit* example;     // 编辑框57
    QLabel* picture;             // 图片框1
    QLabel* animation;           // 图片框2
    QPlainTextEdit* changeNotes; // 编辑框11, never shown
};
HelpPage buildHelpPage(QWidget* canvas);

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
