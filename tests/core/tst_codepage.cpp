#include "core/codepage.h"

#include <QStringEncoder>
#include <QTest>

using namespace morvane;

// The bytes every platform must write for text that GBK holds: Qt's GB18030 codec where Qt has
// one, the Windows code page where it has not (a Qt built without ICU).
class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void knownBytes_data();
    void knownBytes();
    void everyCharacterAsTheCodecHasIt();
};

void TestCodePage::knownBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("中文") << u"中文"_qs << QByteArray::fromHex("d6d0cec4");
    QTest::newRow("settings name") << u"配置.ini"_qs << QByteArray::fromHex("c5e4d6c32e696e69");
    QTest::newRow("script line with path")
        << u"LoadPlugin(\"D:\\工具\\LP\\UnDot.dll\")\r\n#加载降噪滤镜"_qs
        << QByteArray("LoadPlugin(\"D:\\") + QByteArray::fromHex("b9a4bedf") +
               QByteArray("\\LP\\UnDot.dll\")\r\n#") +
               QByteArray::fromHex("bcd3d4d8bdb5d4ebc2cbbeb5");
    QTest::newRow("full-width brackets")
        << u"（.d2v）"_qs << QByteArray::fromHex("a3a82e643276a3a9");
    QTest::newRow("ascii") << u"ConvertToYV12()"_qs << QByteArray("ConvertToYV12()");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("mixed runs") << u"a中b文c"_qs << QByteArray::fromHex("61d6d062cec463");
#ifndef Q_OS_WIN
    // Beyond GBK, GB18030's four-byte forms keep the character. (Wine lacks code page 54936 and
    // falls back to GBK, which cannot hold it.)
    QTest::newRow("beyond GBK") << u"x\U0001F600"_qs << QByteArray::fromHex("789439fc36");
#endif
}

void TestCodePage::knownBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    QCOMPARE(toCodePage(text).toHex(' '), bytes.toHex(' '));
    QCOMPARE(fromCodePage(bytes), text);
}

void TestCodePage::everyCharacterAsTheCodecHasIt()
{
    // The encoder looks characters up in a table made from the codec: every character of the
    // plane, with ASCII between them, and characters beyond it must still come out as the codec
    // writes them.
    QStringEncoder codec("GB18030");
    if (!codec.isValid())
        QSKIP("this Qt has no GB18030 codec to compare with");
    QString text;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        text += QChar(char16_t(c));
        if (c % 7 == 0)
            text += QLatin1Char('a');
    }
    text += u"\U0001F600\U00020000x"_qs;
    QCOMPARE(toCodePage(text), codec.encode(text));

    // Broken UTF-16 loses nothing around it: each lone surrogate becomes one "?".
    const QString broken = u"x"_qs + QChar(0xD800) + u"y"_qs + QChar(0xDC00) + QChar(0xD83D);
    QCOMPARE(toCodePage(broken), QByteArray("x?y??"));
}

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
