#include "core/codepage.h"
#include "core/cp936.h"
#include "tests/support/scriptbytes.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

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

// Whether GB18030's four-byte forms survive a round trip, as they do wherever the platform has the
// whole encoding (everywhere but wine, which falls back to GBK).
bool platformGb18030IsFull()
{
    const QString beyondGbk = u"\U0001F600"_qs;
    return fromGb18030(toGb18030(beyondGbk)) == beyondGbk;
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

// Whether GB18030's four-byte forms can be written here. Wine lacks code page 54936, which real
// Windows has, and falls back to GBK.
bool writesBeyond936()
{
#ifdef Q_OS_WIN
    return IsValidCodePage(54936);
#else
    return QStringEncoder("GB18030").isValid();
#endif
}

QString withCrLf(QString text)
{
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
}

} // namespace

// The bytes each platform's files hold: code page 936 on Windows, with GB18030's four-byte forms
// for what it lacks; UTF-8 elsewhere. The expected bytes are written out here for each platform.
// GB18030 is written on every platform too, for reading numbers and earlier settings files.
class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void knownBytes_data();
    void knownBytes();
    void everyCharacterAsTheCodecHasIt();
    void everyCharacterAsWindowsHasIt();
    void everyCharacterAsUtf8HasIt();
    void windowsCodePage_data();
    void windowsCodePage();
    void loneSurrogates_data();
    void loneSurrogates();
    void lengthAndAppendAgree();
};

void TestCodePage::knownBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("gb18030");
    QTest::addColumn<QByteArray>("windows"); // code page 936, GB18030 for what it lacks
    QTest::addColumn<QByteArray>("utf8");

    const auto row = [](const char* name, const QString& text, const QByteArray& gb18030,
                        const QByteArray& utf8) {
        // Where 936 and GB18030 agree, as for all of GBK but "€".
        QTest::newRow(name) << text << gb18030 << gb18030 << utf8;
    };
    row("中文", u"中文"_qs, QByteArray::fromHex("d6d0cec4"), QByteArray::fromHex("e4b8ade69687"));
    row("settings name", u"配置.ini"_qs, QByteArray::fromHex("c5e4d6c32e696e69"),
        QByteArray::fromHex("e9858de7bdae2e696e69"));
    row("script line with path", u"LoadPlugin(\"D:\\工具\\LP\\UnDot.dll\")\r\n#加载降噪滤镜"_qs,
        QByteArray("LoadPlugin(\"D:\\") + QByteArray::fromHex("b9a4bedf") +
            QByteArray("\\LP\\UnDot.dll\")\r\n#") + QByteArray::fromHex("bcd3d4d8bdb5d4ebc2cbbeb5"),
        QByteArray("LoadPlugin(\"D:\\") + QByteArray::fromHex("e5b7a5e585b7") +
            QByteArray("\\LP\\UnDot.dll\")\r\n#") +
            QByteArray::fromHex("e58aa0e8bdbde9998de599aae6bba4e9959c"));
    row("full-width brackets", u"（.d2v）"_qs, QByteArray::fromHex("a3a82e643276a3a9"),
        QByteArray::fromHex("efbc882e643276efbc89"));
    row("ascii", u"ConvertToYV12()"_qs, QByteArray("ConvertToYV12()"),
        QByteArray("ConvertToYV12()"));
    row("empty", QString(), QByteArray(), QByteArray());
    row("mixed runs", u"a中b文c"_qs, QByteArray::fromHex("61d6d062cec463"),
        QByteArray::fromHex("61e4b8ad62e6968763"));
    row("two bytes in UTF-8", u"é"_qs, QByteArray::fromHex("a8a6"), QByteArray::fromHex("c3a9"));
    // Code page 936 has "€" as the single byte 0x80; GB18030 has it as A2 E3, which 936 reads
    // as a private-use character.
    QTest::newRow("euro") << u"€"_qs << QByteArray::fromHex("a2e3") << QByteArray::fromHex("80")
                          << QByteArray::fromHex("e282ac");
    QTest::newRow("euro among Chinese")
        << u"价€1"_qs << QByteArray::fromHex("bcdba2e331") << QByteArray::fromHex("bcdb8031")
        << QByteArray::fromHex("e4bbb7e282ac31");
#ifndef Q_OS_WIN
    // Beyond GBK, GB18030's four-byte forms keep the character. (Wine lacks code page 54936 and
    // falls back to GBK, which cannot hold it.)
    row("beyond GBK", u"x\U0001F600"_qs, QByteArray::fromHex("789439fc36"),
        QByteArray::fromHex("78f09f9880"));
#endif
}

void TestCodePage::knownBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, gb18030);
    QFETCH(QByteArray, windows);
    QFETCH(QByteArray, utf8);

    const QByteArray files = test::systemBytes(windows, utf8);
    QCOMPARE(toCodePage(text).toHex(' '), files.toHex(' '));
    QCOMPARE(fromCodePage(files), text);
    QCOMPARE(codePageLength(text), files.size());
    // Wine's stand-in for GB18030 is GBK, which writes "€" as 936 does: only a full GB18030
    // tells the two apart.
    if (gb18030 != windows && !platformGb18030IsFull())
        return;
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
}

// The Windows files' encoder looks characters up in a table made from two codecs at once: each
// character must come out in 936's bytes where 936 has it (reads it back), in GB18030's where it
// has not, as the two codecs write it alone.
void TestCodePage::everyCharacterAsWindowsHasIt()
{
    if (!cp936::available() || !QStringEncoder("GB18030").isValid())
        QSKIP("this Qt has no codecs for code page 936 and GB18030 to compare with");
    QStringEncoder to936("windows-936", QStringConverter::Flag::Stateless);
    QStringDecoder from936("windows-936", QStringConverter::Flag::Stateless);
    QStringEncoder toGb("GB18030", QStringConverter::Flag::Stateless);
    QByteArray expected;
    qsizetype from936Count = 0;
    const QString text = everyCharacter();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
        const QString character = text.sliced(i, length);
        const QByteArray own = to936.encode(character);
        const bool has = QString(from936.decode(own)) == character;
        expected += has ? own : toGb.encode(character);
        from936Count += has ? 1 : 0;
        i += length - 1;
    }
    QVERIFY(from936Count > 20000); // all of GBK at least
    QByteArray written;
    cp936::append(text, written, Breaks::AsCharacters);
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written == expected);
    QCOMPARE(cp936::length(text, Breaks::AsCharacters), expected.size());
    QCOMPARE(cp936::decode(written).size(), text.size());
}

void TestCodePage::everyCharacterAsUtf8HasIt()
{
#if defined(Q_OS_WIN)
    QSKIP("this system's files are in code page 936");
#endif
    const QString text = everyCharacter();
    QCOMPARE(toCodePage(text), text.toUtf8());
    QCOMPARE(codePageLength(text), text.toUtf8().size());
}

void TestCodePage::windowsCodePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<bool>("beyond936"); // written in GB18030's four-byte forms

    QTest::newRow("euro") << u"€"_qs << QByteArray::fromHex("80") << u"€"_qs << false;
    QTest::newRow("936's character at GB18030's euro")
        << u"\uE76C"_qs << QByteArray::fromHex("a2e3") << u"\uE76C"_qs << false;
    // GB18030 gives U+E7C7 four bytes and has "ḿ" at A8 BC; 936 has U+E7C7 there.
    QTest::newRow("936's character at A8 BC")
        << u"\uE7C7"_qs << QByteArray::fromHex("a8bc") << u"\uE7C7"_qs << false;
    QTest::newRow("Chinese, then a digit")
        << u"中1文"_qs << QByteArray::fromHex("d6d031cec4") << u"中1文"_qs << false;
    QTest::newRow("beyond 936 among its own")
        << u"中¥€"_qs << QByteArray::fromHex("d6d08130843680") << u"中¥€"_qs << true;
    QTest::newRow("beyond the plane")
        << u"\U0001F600中"_qs << QByteArray::fromHex("9439fc36d6d0") << u"\U0001F600中"_qs << true;
    // 936 lacks the radical, and GB18030's two bytes for it are 936's private-use character,
    // which fonts made for GBK draw as the radical.
    QTest::newRow("GB18030's two bytes that 936 reads otherwise")
        << u"⺁"_qs << QByteArray::fromHex("fe50") << u"\uE815"_qs << true;
}

// What Windows' files hold, on every platform that has the two codecs: Windows' own, or ICU's
// copies of its tables.
void TestCodePage::windowsCodePage()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    QFETCH(bool, beyond936);
    if (!cp936::available())
        QSKIP("no codec for code page 936 here");
    if (beyond936 && !writesBeyond936())
        QSKIP("no code page 54936 here (wine): GBK, the closest, cannot hold these characters");

    QByteArray written("p");
    cp936::append(text, written, Breaks::AsCharacters);
    QCOMPARE(written.toHex(' '), QByteArray("p" + bytes).toHex(' '));
    QCOMPARE(cp936::length(text, Breaks::AsCharacters), bytes.size());
    QCOMPARE(cp936::decode(bytes), readBack);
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
#if !defined(Q_OS_WIN)
        QCOMPARE(whole, utf8WithQuestionMarks(text));
#endif
        QCOMPARE(codePageLength(text), whole.size());
        QCOMPARE(codePageLength(text, Breaks::AsCrLf), crlf.size());
        QByteArray appended("prefix");
        appendCodePage(text, appended, Breaks::AsCrLf);
        QCOMPARE(appended, "prefix" + crlf);
    }
}

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
