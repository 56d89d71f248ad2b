#include "plugins/vsfilter/textencoding.h"

#include <QTest>

using namespace morvane::vsfilter;

namespace {

// "中文字幕" as each kind of file holds it.
const QByteArray chinese = QByteArray::fromHex("e4b8ade69687e5ad97e5b995");
const QByteArray gbk = QByteArray::fromHex("d6d0cec4d7d6c4bb");
const QByteArray big5 = QByteArray::fromHex("a4a4a4e5a672b9f5");
const QByteArray utf16le = QByteArray::fromHex("2d4e8765575b555e");
const QByteArray utf16be = QByteArray::fromHex("4e2d65875b575e55");

const QByteArray utf8Bom("\xEF\xBB\xBF");
const QByteArray leBom("\xFF\xFE");
const QByteArray beBom("\xFE\xFF");

} // namespace

class TstTextEncoding : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
};

void TstTextEncoding::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("charset");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("utf8");

    const auto row = [](const char* name, const QByteArray& bytes, int charset,
                        TextEncoding encoding, const QByteArray& utf8) {
        QTest::newRow(name) << bytes << charset << int(encoding) << utf8;
    };
    row("UTF-8", chinese, 0, TextEncoding::Utf8, chinese);
    row("UTF-8 with a mark", utf8Bom + chinese, 0, TextEncoding::Utf8, chinese);
    row("UTF-16 LE", leBom + utf16le, 0, TextEncoding::Utf16LE, chinese);
    row("UTF-16 BE", beBom + utf16be, 0, TextEncoding::Utf16BE, chinese);
    row("GBK", gbk, 0, TextEncoding::Gb18030, chinese);
    row("GBK, charset 134", gbk, charsetGb2312, TextEncoding::Gb18030, chinese);
    row("Big5, charset 136", big5, charsetBig5, TextEncoding::Big5, chinese);
    // Without its charset, Big5 is read as GB18030: other characters, yet still text.
    row("Big5 without charset", big5, 0, TextEncoding::Gb18030, "\xE3\x81\x84\xE3\x82\x85");
    // A mark says more than a charset; valid UTF-8 more than a charset given out of habit.
    row("UTF-16 LE, charset 136", leBom + utf16le, charsetBig5, TextEncoding::Utf16LE, chinese);
    row("UTF-8, charset 134", chinese, charsetGb2312, TextEncoding::Utf8, chinese);
    row("UTF-8, charset 136", chinese, charsetBig5, TextEncoding::Utf8, chinese);
    // GB18030's four-byte form of a character beyond the plane.
    row("GB18030 four bytes", QByteArray::fromHex("9439fc36") + gbk, 0, TextEncoding::Gb18030,
        QByteArray("\xF0\x9F\x98\x80") + chinese);
    // Overlong and surrogate forms are no UTF-8: such a file is not UTF-8 at all.
    row("overlong form", QByteArray("\xC0\xAF") + gbk, 0, TextEncoding::Gb18030, {});
    row("UTF-8 of a surrogate", QByteArray("\xED\xA0\x80"), 0, TextEncoding::Gb18030, {});
    row("cut UTF-8", chinese.chopped(1), 0, TextEncoding::Gb18030, {});
    row("the mark three times", leBom + leBom + leBom + utf16le, 0, TextEncoding::Utf16LE, chinese);
    row("half a UTF-16 unit", leBom + utf16le + 'x', 0, TextEncoding::Utf16LE, chinese);
    row("ASCII", "1\r\n00:00:01,000", 0, TextEncoding::Utf8, "1\r\n00:00:01,000");
    row("a NUL ends the text", QByteArray("ab\0cd", 5), 0, TextEncoding::Utf8, "ab");
    row("empty", {}, 0, TextEncoding::Utf8, {});
}

void TstTextEncoding::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, charset);
    QFETCH(int, encoding);
    QFETCH(QByteArray, utf8);

    QCOMPARE(int(detectEncoding(bytes, charset)), encoding);
    const QByteArray text = toUtf8(bytes, charset);
    if (!utf8.isEmpty())
        QVERIFY2(text.startsWith(utf8), text.toHex(' ').constData());
    // Whatever the bytes, the result is UTF-8 that libass and FFmpeg take.
    QCOMPARE(QString::fromUtf8(text).toUtf8(), text);
}

QTEST_APPLESS_MAIN(TstTextEncoding)
#include "tst_textencoding.moc"
