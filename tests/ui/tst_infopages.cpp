/*
 * Tests the help and about tabs of the main window's tab control. A Pages fixture builds five tab
 * pages and links the help and about pages to a PageSwitch. It also gives them services whose
 * message callback and tune player only record what they receive. Each test drives the widgets
 * with simulated clicks or index changes and then checks what was recorded. Other tests read
 * program resources directly: the bundled song, the help example text, and the bytes of the icon
 * file, checked against the ICO and bitmap header layout.
 */
#include "tests/support/filebytes.h"
#include "tests/ui/controls.h"
#include "tunes/fluidtuneplayer.h"
#include "tunes/midioutplayer.h"
#include "tunes/tuneplayer.h"
#include "ui/aboutpage.h"
#include "ui/helppage.h"
#include "ui/pageswitch.h"
#include "ui/programicon.h"
#include "ui/services.h"
#include "ui/widgets/backdroplabel.h"
#include "ui/widgets/hyperlink.h"
#include "ui/widgets/tabpage.h"
#include "ui/widgets/textbox.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QtEndian>
#include <memory>

using namespace morvane;
using morvane::test::fileBytesOrEmpty;
namespace controls = morvane::test::controls;

namespace {

// Records each MIDI buffer passed to play and counts stop calls instead of making sound; isPlaying
// always returns false.
class RecordingPlayer : public TunePlayer
{
public:
    void play(const QByteArray& midi) override { plays.append(midi); }
    void stop() override { ++stops; }
    bool isPlaying() const override { return false; }

    QList<QByteArray> plays;
    int stops = 0;
};

// One call to the services' message callback, kept so tests can check a message box's text, icon
// and title without showing one.
struct Message
{
    QString text;
    MessageIcon icon;
    QString title;
};

// The tab control as the main window builds it, with the two pages under test wired up.
struct Pages
{
    // Order matters: the three plain pages come first so help and about land at indices 3 and 4,
    // which the tests use; the index is reset to 0 before the PageSwitch exists, so the switch
    // starts on the main page; and the message callback is set before wireAboutPage receives the
    // services.
    Pages() : tabs(std::make_unique<QTabWidget>())
    {
        tabs->resize(480, 555);
        // The captions carry a leading and a trailing space; pictureFollowsPage relies on these
        // exact strings.
        for (const char* caption : {" 主要 ", " 滤镜 ", " 其他 "})
            new TabPage(tabs.get(), QString::fromUtf8(caption));
        help = buildHelpPage((new TabPage(tabs.get(), QStringLiteral(" 帮助 ")))->canvas());
        about = buildAboutPage((new TabPage(tabs.get(), QStringLiteral(" 关于 ")))->canvas());
        tabs->setCurrentIndex(0);
        // The switch is handed the help pictures and the about description, and loads or clears
        // them as the current tab changes.
        new PageSwitch(tabs.get(), help.picture, help.animation, about.description);
        services.message = [this](const QString& text, MessageIcon icon, const QString& title) {
            messages.append({text, icon, title});
        };
        wireAboutPage(about, player, services);
        tabs->show();
    }

    RecordingPlayer player;
    Services services;
    QList<Message> messages;
    // Members are destroyed in reverse order, so tabs and its pages go before messages, services
    // and player, which the wired callbacks refer to.
    std::unique_ptr<QTabWidget> tabs;
    HelpPage help;
    AboutPage about;
};

} // namespace

class TestInfoPages : public QObject
{
    Q_OBJECT

private slots:
    void pictureFollowsPage_data();
    void pictureFollowsPage();
    void songPlaysAndStops();
    void desktopPlaysThroughThePlatformsSynthesizer();
    void poemBox();
    void linksOpenTheirAddresses_data();
    void linksOpenTheirAddresses();
    void helpText();
    void iconImages_data();
    void iconImages();
    void programIconOffersBothSizes();
};

// Each row names the tab shown before and after a switch, an optional caption given to the target
// tab first, and whether the help pictures and the about backdrop should then be loaded; from -1
// means no earlier switch.
void TestInfoPages::pictureFollowsPage_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("toCaption"); // empty: the page keeps its own
    QTest::addColumn<bool>("helpPictures");
    QTest::addColumn<bool>("aboutBackdrop");

    // The pages are built on index 0 and nothing switches, so neither page has its images loaded.
    QTest::newRow("at start") << -1 << 0 << QString() << false << false;
    QTest::newRow("help after main") << 0 << 3 << QString() << true << false;
    QTest::newRow("about after help") << 3 << 4 << QString() << false << true;
    QTest::newRow("help after about") << 4 << 3 << QString() << true << false;
    QTest::newRow("main after help") << 3 << 0 << QString() << false << false;
    QTest::newRow("filters after about") << 4 << 1 << QString() << false << false;
    QTest::newRow("other after help") << 3 << 2 << QString() << false << false;
    QTest::newRow("other after about") << 4 << 2 << QString() << false << false;
    // Captions are compared whole: without their spaces they name no page, and nothing changes.
    QTest::newRow("unknown after help") << 3 << 0 << QStringLiteral("主要") << true << false;
    // Leaving about for a renamed tab keeps its backdrop, mirroring the row above for help.
    QTest::newRow("unknown after about") << 4 << 1 << QStringLiteral("滤镜 ") << false << true;
}

void TestInfoPages::pictureFollowsPage()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, toCaption);
    QFETCH(bool, helpPictures);
    QFETCH(bool, aboutBackdrop);

    Pages pages;
    if (from >= 0)
        pages.tabs->setCurrentIndex(from);
    // The rename happens before the index change, so the switch sees the new caption when it
    // reacts.
    if (!toCaption.isEmpty())
        pages.tabs->setTabText(to, toCaption);
    pages.tabs->setCurrentIndex(to);

    QCOMPARE(pages.help.picture->pixmap().isNull(), !helpPictures);
    QCOMPARE(pages.help.animation->pixmap().isNull(), !helpPictures);
    QCOMPARE(pages.about.description->hasBackdrop(), aboutBackdrop);
    if (helpPictures) {
        QCOMPARE(pages.help.picture->pixmap().size(), QSize(200, 158));
        QCOMPARE(pages.help.animation->pixmap().size(), QSize(200, 150));
    }
    // The backdrop is checked as the texture of the description's window brush.
    if (aboutBackdrop)
        QCOMPARE(pages.about.description->palette().brush(QPalette::Window).texture().size(),
                 QSize(480, 515));
}

// Each click on the song label plays the whole bundled file again without a stop first; a double
// click on the description stops once, plays nothing and shows no message.
void TestInfoPages::songPlaysAndStops()
{
    const QByteArray song = fileBytesOrEmpty(QStringLiteral(":/tunes/song.mid"));
    // MThd opens every MIDI file, so an empty result from a missing resource fails here rather
    // than in the later comparisons.
    QVERIFY(song.startsWith("MThd"));
    Pages pages;
    pages.tabs->setCurrentIndex(4);

    QTest::mouseClick(pages.about.song, Qt::LeftButton);
    QCOMPARE(pages.player.plays, QList<QByteArray>{song});
    QCOMPARE(pages.player.stops, 0);
    QTest::mouseClick(pages.about.song, Qt::LeftButton);
    QCOMPARE(pages.player.plays, (QList<QByteArray>{song, song}));

    QTest::mouseDClick(pages.about.description, Qt::LeftButton);
    QCOMPARE(pages.player.stops, 1);
    QCOMPARE(pages.player.plays.size(), 2);
    QVERIFY(pages.messages.isEmpty());
}

// The pages get their player from the program's services, which take the platform's.
void TestInfoPages::desktopPlaysThroughThePlatformsSynthesizer()
{
    // Only the player type chosen for the platform is checked, and that it starts idle.
    const Services services = desktopServices(QString());
    QVERIFY(services.tunes);
#ifdef Q_OS_WIN
    // On Windows the MIDI-out player is expected; everywhere else FluidTunePlayer.
    QVERIFY(dynamic_cast<MidiOutTunePlayer*>(services.tunes.get()));
#else
    QVERIFY(dynamic_cast<FluidTunePlayer*>(services.tunes.get()));
#endif
    QVERIFY(!services.tunes->isPlaying());
}

// Clicking the poem label shows exactly one information message of four CRLF-separated lines: a
// title line and an author line, each indented by 31 spaces, then two lines of verse; no tune is
// played.
void TestInfoPages::poemBox()
{
    Pages pages;
    QTest::mouseClick(pages.about.poem, Qt::LeftButton);

    QCOMPARE(pages.messages.size(), 1);
    const Message& box = pages.messages.constFirst();
    QCOMPARE(box.title, QStringLiteral("晨思"));
    QCOMPARE(box.icon, MessageIcon::Information);
    const QStringList lines = box.text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 4);
    const QString indent(31, QLatin1Char(' '));
    QCOMPARE(lines[0], indent + QStringLiteral("《晨思》"));
    // The author line holds a name without whitespace and ends in a single space.
    QVERIFY(QRegularExpression(QStringLiteral("^ {31}作者：\\S+ $")).match(lines[1]).hasMatch());
    // Four verses of seven characters on a line, each closed by a Chinese punctuation mark.
    const QRegularExpression verses(QStringLiteral("^(\\p{Han}{7}[，。！？；、]){4}$"));
    QVERIFY2(verses.match(lines[2]).hasMatch(), qPrintable(lines[2]));
    QVERIFY2(verses.match(lines[3]).hasMatch(), qPrintable(lines[3]));
    QVERIFY(pages.player.plays.isEmpty());
}

// Each row pairs a hyperlink's object name with its caption and the address it should open.
void TestInfoPages::linksOpenTheirAddresses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("address");

    QTest::newRow("check for updates")
        << controls::checkUpdates << QStringLiteral("检查更新")
        << QStringLiteral("https://github.com/morvane/morvane/releases");
    QTest::newRow("blog") << controls::blog << QStringLiteral("百度博客")
                          << QStringLiteral("https://github.com/morvane/morvane/wiki");
    QTest::newRow("donate") << controls::donate << QStringLiteral("捐助作者")
                            << QStringLiteral("https://github.com/sponsors/morvane");
}

void TestInfoPages::linksOpenTheirAddresses()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, address);

    Pages pages;
    auto* link = pages.tabs->findChild<Hyperlink*>(name);
    QVERIFY(link);
    QCOMPARE(link->text(), caption);
    QList<QUrl> opened;
    // Replacing open captures the address instead of launching a browser, so the test needs no
    // desktop.
    link->open = [&opened](const QUrl& url) { opened.append(url); };
    QVERIFY(!link->visited());

    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{QUrl(address)});
    // visited turns true only once the click has opened the address.
    QVERIFY(link->visited());
}

// The example shows two clips, A and B, each loaded and subtitled on one line, then joined and
// returned, followed by a 69-character rule and notes on other ways of loading media.
void TestInfoPages::helpText()
{
    Pages pages;
    pages.tabs->setCurrentIndex(3);
    const QStringList lines = pages.help.example->toPlainText().split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 9);

    const QRegularExpression source(QStringLiteral(
        "^([AB])=DirectShowSource\\(\"[^\"]+\\.avi\", fps=23\\.976, convertfps=true\\)"
        "\\.ConvertToYV12\\(\\)\\.TextSub\\(\"[^\"]+\\.ass\"\\)$"));
    // captured returns an empty string when the line does not match, so a malformed line fails
    // this comparison.
    QCOMPARE(source.match(lines[0]).captured(1), QStringLiteral("A"));
    QCOMPARE(lines[1], QString());
    QCOMPARE(source.match(lines[2]).captured(1), QStringLiteral("B"));
    QVERIFY(lines[0] != QString(lines[2]).replace(0, 1, QLatin1Char('A'))); // two different clips
    QCOMPARE(lines[3], QString());
    QCOMPARE(lines[4], QStringLiteral("final=A+B"));
    QCOMPARE(lines[5], QStringLiteral("return final"));
    QCOMPARE(lines[6], QString(69, QLatin1Char('=')));
    QCOMPARE(lines[7], QStringLiteral("关于挂载方式的转载说明："));
    QCOMPARE(lines[8], QStringLiteral("源媒体读取"));
    const QString notes = lines.mid(9).join(QLatin1Char('\n'));
    QVERIFY(notes.contains(QStringLiteral("DirectShowSource(\"e:\\vob\\ss.VOB\")")));
    QVERIFY(notes.contains(QStringLiteral("AVISource(e:\\avi\\1.avi,false)")));
    QVERIFY(notes.contains(QStringLiteral("mpeg2source()")));

    // The change notes are built with the page but stay hidden.
    QVERIFY(pages.help.changeNotes->isHidden());
    QVERIFY(pages.help.changeNotes->toPlainText().contains(QStringLiteral("2026-")));
}

// Rows follow the order of the images in the icon file; 4 bits per pixel means 16 colours and 8
// means 256.
void TestInfoPages::iconImages_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bitsPerPixel");

    QTest::newRow("32 x 32, 16 colours") << 0 << 32 << 4;
    QTest::newRow("16 x 16, 16 colours") << 1 << 16 << 4;
    QTest::newRow("32 x 32, 256 colours") << 2 << 32 << 8;
}

void TestInfoPages::iconImages()
{
    QFETCH(int, index);
    QFETCH(int, size);
    QFETCH(int, bitsPerPixel);

    // The ICO directory: a 6-byte header, then a 16-byte entry for each image, which points at
    // the image's own bitmap header.
    const QByteArray ico = fileBytesOrEmpty(QStringLiteral(":/icons/morvane.ico"));
    const auto* bytes = reinterpret_cast<const uchar*>(ico.constData());
    QVERIFY(ico.size() >= 6 + 3 * 16);
    // Offset 2 holds the resource type and offset 4 the image count, which must be exactly three.
    QCOMPARE(qFromLittleEndian<quint16>(bytes + 2), quint16(1)); // an icon, not a cursor
    QCOMPARE(qFromLittleEndian<quint16>(bytes + 4), quint16(3));

    // For index 2 the entry starts at 6 + 32 = 38; bytes 0 and 1 hold width and height, byte 2 the
    // colour count, bytes 6 and 7 the bit count and bytes 12 to 15 the image's offset in the file.
    const uchar* entry = bytes + 6 + 16 * index;
    QCOMPARE(int(entry[0]), size);
    QCOMPARE(int(entry[1]), size);
    QCOMPARE(int(entry[2]), bitsPerPixel == 4 ? 16 : 0); // 0 stands for 256 colours
    QCOMPARE(int(qFromLittleEndian<quint16>(entry + 6)), bitsPerPixel);
    const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
    // Checking the offset first keeps the 40-byte header read below inside the file.
    QVERIFY(offset + 40 <= quint32(ico.size()));

    const uchar* bitmap = bytes + offset;
    // The image starts with a 40-byte bitmap info header: its size field, width at 4, height at 8
    // and bit count at 14.
    QCOMPARE(qFromLittleEndian<quint32>(bitmap), quint32(40));
    QCOMPARE(qFromLittleEndian<qint32>(bitmap + 4), size);
    QCOMPARE(qFromLittleEndian<qint32>(bitmap + 8), 2 * size); // colours and transparency mask
    QCOMPARE(int(qFromLittleEndian<quint16>(bitmap + 14)), bitsPerPixel);
}

void TestInfoPages::programIconOffersBothSizes()
{
    const QIcon icon = programIcon();
    // Qt keeps one image a size, the one of most colours.
    const QList<QSize> sizes = icon.availableSizes();
    // Three images but two sizes, since the two 32 by 32 images count once.
    QCOMPARE(sizes.size(), 2);
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(32, 32)));
}

// QTEST_MAIN provides main with a QApplication, which the widgets need.
QTEST_MAIN(TestInfoPages)
#include "tst_infopages.moc"
