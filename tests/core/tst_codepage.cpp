#include "core/codepage.h"
#include "tests/support/scriptbytes.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

using namespace morvane;

namespace {

// Every character of the Basic Multilingual Plane beyond ASCII, with ASCII between them, and
// characters beyond the plane.
QString everyCharacter()
{
    QString text;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        text += QChar(char16_t(c));
        if (c % 7 == 0)
            text += QLatin1Char('a');
    }
    return text + u"\U0001F600\U00020000x"_qs;
}

// What the files must hold for a text that may have broken UTF-16 in it, by a way of its own:
// Qt's UTF-8 of the text with each lone surrogate taken out as "?".
QByteArray utf8WithQuestionMarks(const QString& text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += text.sliced(i, 2).toUtf8();
            ++i;
        } else {
            bytes += text[i].isSurrogate() ? QByteArray("?") : QString(text[i]).toUtf8();
        }
    }
    return bytes;
}

QString withCrLf(QString text)
{
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
}

} // namespace

// The bytes each platform's files hold: GB18030 on Windows (Qt's GB18030 codec where Qt has one,
// the Windows code page where it has not), UTF-8 elsewhere. GB18030 is written on every platform
// too, for reading numbers and earlier settings files.
class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void knownBytes_data();
    void knownBytes();
    void everyCharacterAsTheCodecHasIt();
    void everyCharacterAsUtf8HasIt();
    void loneSurrogates_data();
    void loneSurrogates();
    void lengthAndAppendAgree();
};

void TestCodePage::knownBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("gb18030");
    QTest::addColumn<QByteArray>("utf8");

    QTest::newRow("中文") << u"中文"_qs << QByteArray::fromHex("d6d0cec4")
                          << QByteArray::fromHex("e4b8ade69687");
    QTest::newRow("settings name") << u"配置.ini"_qs << QByteArray::fromHex("c5e4d6c32e696e69")
                                   << QByteArray::fromHex("e9858de7bdae2e696e69");
    QTest::newRow("script line with path")
        << u"LoadPlugin(\"D:\\工具\\LP\\UnDot.dll\")\r\n#加载降噪滤镜"_qs
        << QByteArray("LoadPlugin(\"D:\\") + QByteArray::fromHex("b9a4bedf") +
               QByteArray("\\LP\\UnDot.dll\")\r\n#") +
               QByteArray::fromHex("bcd3d4d8bdb5d4ebc2cbbeb5")
        << QByteArray("LoadPlugin(\"D:\\") + QByteArray::fromHex("e5b7a5e585b7") +
               QByteArray("\\LP\\UnDot.dll\")\r\n#") +
               QByteArray::fromHex("e58aa0e8bdbde9998de599aae6bba4e9959c");
    QTest::newRow("full-width brackets")
        << u"（.d2v）"_qs << QByteArray::fromHex("a3a82e643276a3a9")
        << QByteArray::fromHex("efbc882e643276efbc89");
    QTest::newRow("ascii") << u"ConvertToYV12()"_qs << QByteArray("ConvertToYV12()")
                           << QByteArray("ConvertToYV12()");
    QTest::newRow("empty") << QString() << QByteArray() << QByteArray();
    QTest::newRow("mixed runs") << u"a中b文c"_qs << QByteArray::fromHex("61d6d062cec463")
                                << QByteArray::fromHex("61e4b8ad62e6968763");
    QTest::newRow("two bytes in UTF-8")
        << u"é"_qs << QByteArray::fromHex("a8a6") << QByteArray::fromHex("c3a9");
#ifndef Q_OS_WIN
    // Beyond GBK, GB18030's four-byte forms keep the character. (Wine lacks code page 54936 and
    // falls back to GBK, which cannot hold it.)
    QTest::newRow("beyond GBK") << u"x\U0001F600"_qs << QByteArray::fromHex("789439fc36")
                                << QByteArray::fromHex("78f09f9880");
#endif
}

void TestCodePage::knownBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, gb18030);
    QFETCH(QByteArray, utf8);

    const QByteArray files = test::systemBytes(gb18030, utf8);
    QCOMPARE(toCodePage(text).toHex(' '), files.toHex(' '));
    QCOMPARE(fromCodePage(files), text);
    QCOMPARE(toGb18030(text).toHex(' '), gb18030.toHex(' '));
    QCOMPARE(fromGb18030(gb18030), text);
}

void TestCodePage::everyCharacterAsTheCodecHasIt()
{
    // The encoder looks characters up in a table made from the codec: every character of the
    // plane must still come out as the codec writes it.
    QStringEncoder codec("GB18030");
    if (!codec.isValid())
        QSKIP("this Qt has no GB18030 codec to compare with");
    const QString text = everyCharacter();
    QCOMPARE(toGb18030(text), codec.encode(text));
    if constexpr (!systemCodePageIsUtf8())
        QCOMPARE(toCodePage(text), codec.encode(text));
}

void TestCodePage::everyCharacterAsUtf8HasIt()
{
    if constexpr (!systemCodePageIsUtf8())
        QSKIP("this system's files are GB18030");
    const QString text = everyCharacter();
    QCOMPARE(toCodePage(text), text.toUtf8());
    QCOMPARE(codePageLength(text), text.toUtf8().size());
}

void TestCodePage::loneSurrogates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("gb18030");
    QTest::addColumn<QByteArray>("utf8");

    const QChar high(0xD83D);
    const QChar low(0xDE00);
    QTest::newRow("high, low, high at the end")
        << (u"x"_qs + QChar(0xD800) + u"y"_qs + QChar(0xDC00) + high) << QByteArray("x?y??")
        << QByteArray("x?y??");
    QTest::newRow("alone") << QString(low) << QByteArray("?") << QByteArray("?");
    QTest::newRow("low before high: no pair")
        << (QString(low) + high + u"abcdefghij"_qs) << QByteArray("??abcdefghij")
        << QByteArray("??abcdefghij");
    QTest::newRow("beside Chinese")
        << (u"中"_qs + low + u"中"_qs) << QByteArray::fromHex("d6d03fd6d0")
        << QByteArray::fromHex("e4b8ad3fe4b8ad");
#ifndef Q_OS_WIN
    // (GBK, wine's fallback, has no pairs.)
    QTest::newRow("beside a pair") << (QString(high) + high + low + low)
                                   << QByteArray("?") + QByteArray::fromHex("9439fc36") + "?"
                                   << QByteArray("?") + QByteArray::fromHex("f09f9880") + "?";
#endif
}

// Broken UTF-16 loses nothing around it: each lone surrogate becomes one "?", in the whole text,
// in the bytes appended and in their count.
void TestCodePage::loneSurrogates()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, gb18030);
    QFETCH(QByteArray, utf8);

    const QByteArray files = test::systemBytes(gb18030, utf8);
    QCOMPARE(toCodePage(text).toHex(' '), files.toHex(' '));
    QCOMPARE(toGb18030(text).toHex(' '), gb18030.toHex(' '));
    QCOMPARE(utf8WithQuestionMarks(text).toHex(' '), utf8.toHex(' '));
    QByteArray appended("p");
    appendCodePage(text, appended, Breaks::AsCrLf);
    QCOMPARE(appended, "p" + files);
    QCOMPARE(codePageLength(text), files.size());
    QCOMPARE(codePageLength(text, Breaks::AsCrLf), files.size());
}

// The script pane keeps its file's bytes from appended pieces and lengths: both must agree with
// the whole text encoded at once, for every kind of code unit, at every length (runs of eight
// are counted together) and past 524,280 units, where 16-bit counts would overflow.
void TestCodePage::lengthAndAppendAgree()
{
    const QStringList pieces = {u"a"_qs,
                                u"Trim(0,99)"_qs,
                                QString(QChar(0x7F)),
                                QString(QChar(0x80)),
                                u"é"_qs,
                                QString(QChar(0x7FF)),
                                QString(QChar(0x800)),
                                u"中文"_qs,
                                QString(QChar(0xFFFF)),
                                u"\U0001F600"_qs,
                                QString(QChar(0xD83D)),
                                QString(QChar(0xDE00)),
                                QString(QChar::ParagraphSeparator),
                                QString(QChar::LineSeparator)};
    QRandomGenerator random(2026);
    QList<QString> texts;
    for (int length = 0; length < 40; ++length) {
        for (int i = 0; i < 20; ++i) {
            QString text;
            while (text.size() < length)
                text += pieces[random.bounded(int(pieces.size()))];
            texts << text.left(length);
        }
    }
    QString huge;
    while (huge.size() < 600000)
        huge += pieces[random.bounded(int(pieces.size()))];
    texts << huge << QString(600000, QChar(0x4E2D)) << QString(600000, QChar::LineSeparator);

    for (const QString& text : texts) {
        const QByteArray whole = toCodePage(text);
        const QByteArray crlf = toCodePage(withCrLf(text));
        if constexpr (systemCodePageIsUtf8())
            QCOMPARE(whole, utf8WithQuestionMarks(text));
        QCOMPARE(codePageLength(text), whole.size());
        QCOMPARE(codePageLength(text, Breaks::AsCrLf), crlf.size());
        QByteArray appended("prefix");
        appendCodePage(text, appended, Breaks::AsCrLf);
        QCOMPARE(appended, "prefix" + crlf);
    }
}

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
