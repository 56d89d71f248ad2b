#include "plugins/vsfilter/textrenderer.h"
#include "plugins/vsfilter/textsubtitles.h"

#include <QTest>

using namespace morvane::vsfilter;

namespace {

constexpr int width = 640;
constexpr int height = 360;

// Where the masks cover the picture, and how much: the sum of their coverage.
struct Covered
{
    int left = width;
    int top = height;
    int right = 0;
    int bottom = 0;
    qint64 ink = 0;
};

Covered covered(const std::vector<AlphaMask>& masks)
{
    Covered c;
    for (const AlphaMask& mask : masks) {
        c.left = std::min(c.left, mask.x);
        c.top = std::min(c.top, mask.y);
        c.right = std::max(c.right, mask.x + mask.width);
        c.bottom = std::max(c.bottom, mask.y + mask.height);
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                c.ink += mask.alpha[y * mask.stride + x];
    }
    return c;
}

std::unique_ptr<TextRenderer> srtRenderer(const QByteArray& text)
{
    TextSubtitles subtitles;
    const QByteArray srt = "1\n00:00:01,000 --> 00:00:04,000\n" + text + "\n\n";
    if (!readTextSubtitles(srt, QStringLiteral("a.srt"), 25, subtitles).isEmpty())
        return nullptr;
    QString error;
    return TextRenderer::create(subtitles, width, height, error);
}

std::unique_ptr<TextRenderer> assRenderer(const QByteArray& style, const QByteArray& text)
{
    TextSubtitles subtitles;
    subtitles.isAssScript = true;
    subtitles.assScript = "[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n\n"
                          "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, "
                          "SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, "
                          "StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
                          "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
                          "Style: Default," +
                          style +
                          "\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, "
                          "MarginR, MarginV, Effect, Text\n"
                          "Dialogue: 0,0:00:01.00,0:00:04.00,Default,,0,0,0,," +
                          text + "\n";
    QString error;
    return TextRenderer::create(subtitles, width, height, error);
}

} // namespace

class TstTextRenderer : public QObject
{
    Q_OBJECT

private slots:
    void defaultStyle();
    void chineseGlyphsNotBoxes_data();
    void chineseGlyphsNotBoxes();
    void assStyleAtTheTopInRed();
    void eventDrawsItsTextAlone();
    void brokenScript();
};

// White text with a black outline, at the bottom centre, only while the event lasts.
void TstTextRenderer::defaultStyle()
{
    auto renderer = srtRenderer("Subtitle");
    QVERIFY(renderer);
    QVERIFY(renderer->masksAt(999).empty());
    QVERIFY(renderer->masksAt(4000).empty());
    const auto& masks = renderer->masksAt(1000);
    QVERIFY(!masks.empty());
    const Covered c = covered(masks);
    QVERIFY2(c.top > height * 3 / 4, qPrintable(QString::number(c.top)));
    QVERIFY(qAbs((c.left + c.right) / 2 - width / 2) < 10);
    // Letters about a 14th of the height: neither a sliver nor the whole picture.
    QVERIFY(c.bottom - c.top > height / 30 && c.bottom - c.top < height / 5);
    bool white = false;
    bool black = false;
    for (const AlphaMask& mask : masks) {
        white |= mask.red == 255 && mask.green == 255 && mask.blue == 255;
        black |= mask.red == 0 && mask.green == 0 && mask.blue == 0;
    }
    QVERIFY(white && black);
}

// A font that lacks a character shows a box for it, the same box for every character. Each
// character drawn differently shows that a font holding it was found, also where the script names
// a font the system lacks.
void TstTextRenderer::chineseGlyphsNotBoxes_data()
{
    QTest::addColumn<QByteArray>("font");
    QTest::newRow("default style") << QByteArray();
    QTest::newRow("a font the system lacks") << QByteArray("No Such Font Anywhere");
}

void TstTextRenderer::chineseGlyphsNotBoxes()
{
    QFETCH(QByteArray, font);

    const auto inkOf = [&](const QByteArray& text) {
        const QByteArray style =
            font + ",40,&H00FFFFFF,&H0000FFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,0,0,2,"
                   "10,10,10,1";
        auto renderer = font.isEmpty() ? srtRenderer(text) : assRenderer(style, text);
        return renderer ? covered(renderer->masksAt(2000)).ink : -1;
    };
    const qint64 one = inkOf("一一一一");
    const qint64 dragon = inkOf("龍龍龍龍");
    QVERIFY(one > 0 && dragon > 0);
    // 一 is one stroke, 龍 sixteen.
    QVERIFY2(dragon > 2 * one, qPrintable(QStringLiteral("%1 %2").arg(one).arg(dragon)));
}

// An event of a text format draws its text and nothing more, as the same line of a whole script
// in the same style does: the fields that come before the text are libass's, never part of it.
void TstTextRenderer::eventDrawsItsTextAlone()
{
    auto fromSrt = srtRenderer("一二三");
    QByteArray header = defaultStyleHeader(width, height);
    header.truncate(header.indexOf("Format: ", header.indexOf("[Events]")));
    TextSubtitles script;
    script.isAssScript = true;
    script.assScript = header +
                       "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
                       "Effect, Text\nDialogue: 0,0:00:01.00,0:00:04.00,Default,,0,0,0,,一二三\n";
    QString error;
    auto fromScript = TextRenderer::create(script, width, height, error);
    QVERIFY(fromSrt && fromScript);
    const Covered srt = covered(fromSrt->masksAt(2000));
    const Covered whole = covered(fromScript->masksAt(2000));
    QVERIFY(whole.ink > 0);
    QCOMPARE(srt.left, whole.left);
    QCOMPARE(srt.right, whole.right);
    QCOMPARE(srt.ink, whole.ink);
}

// A style at the top (alignment 8) in red: libass's masks there, in red.
void TstTextRenderer::assStyleAtTheTopInRed()
{
    auto renderer = assRenderer("sans-serif,30,&H000000FF,&H0000FFFF,&H00000000,&H00000000,"
                                "0,0,0,0,100,100,0,0,1,0,0,8,10,10,10,1",
                                "Top");
    QVERIFY(renderer);
    const auto& masks = renderer->masksAt(1500);
    QVERIFY(!masks.empty());
    QVERIFY(covered(masks).bottom < height / 3);
    for (const AlphaMask& mask : masks)
        QVERIFY(mask.red == 255 && mask.green == 0 && mask.blue == 0);
}

void TstTextRenderer::brokenScript()
{
    TextSubtitles subtitles;
    subtitles.isAssScript = true;
    subtitles.assScript = "no sections at all\n";
    QString error;
    QVERIFY(!TextRenderer::create(subtitles, width, height, error));
    QVERIFY(!error.isEmpty());
}

QTEST_APPLESS_MAIN(TstTextRenderer)
#include "tst_textrenderer.moc"
