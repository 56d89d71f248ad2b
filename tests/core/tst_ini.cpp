/*
 * Checks ini::value, which reads one key from a settings file's bytes, and ini::withValue, which
 * returns those bytes with one key set. A file may mix GB18030 lines, as earlier versions wrote
 * them, with lines in the system's encoding as encoded() gives it. The read rows cover name
 * matching, trimming and quotes, which match wins among duplicates, garbage and very large input,
 * and how long values are cut. The write rows check that only the key's line changes, or where a
 * missing key or section is added. Each write is then read back to confirm the value.
 */
#include "core/codepage.h"
#include "core/ini.h"

#include <QTest>
#include <utility>

using namespace morvane;

namespace {

// As earlier versions wrote them.
QByteArray gb(const char* utf8)
{
    // toGb18030 from codepage.h turns the text into GB18030 bytes.
    return toGb18030(QString::fromUtf8(utf8));
}

// As this system writes them: UTF-8 as given; on Windows code page 936, which for the texts
// given here has GB18030's bytes.
QByteArray encoded(const char* utf8)
{
#if defined(Q_OS_WIN)
    return gb(utf8);
#else
    return QByteArray(utf8);
#endif
}

// "€", which code page 936 has as one byte of its own and GB18030 as A2 E3, a private-use
// character in 936.
#if defined(Q_OS_WIN)
const QByteArray euro("\x80");
#else
// Off Windows the system's encoding is UTF-8, so these are the UTF-8 bytes of "€".
const QByteArray euro("\xe2\x82\xac");
#endif

// A settings file an earlier version wrote: "[播放器设置]", then "播放器地址=D:\播放器\mpc.exe", in
// GB18030.
const QByteArray earlierFile = QByteArray::fromHex("5bb2a5b7c5c6f7c9e8d6c35d0d0a"
                                                   "b2a5b7c5c6f7b5d8d6b73d"
                                                   "443a5cb2a5b7c5c6f75c6d70632e657865"
                                                   "0d0a");

// One megabyte of 'a' with no line end, used as a single very long line.
const QByteArray oneMegabyte(1 << 20, 'a');

} // namespace

class TestIni : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void write_data();
    void write();

private:
    static void addRead(const char* name, const QByteArray& file, const char* expected,
                        const char* section = "s", const char* key = "k");
    static void addWrite(const char* name, const QByteArray& before, const QByteArray& after,
                         const char* value = "v", const char* section = "s", const char* key = "k");
};

// `file` null: there is no settings file, which is given as no bytes.
void TestIni::addRead(const char* name, const QByteArray& file, const char* expected,
                      const char* section, const char* key)
{
    // The order of values here must match the addColumn calls in read_data.
    QTest::newRow(name) << file << QString::fromUtf8(section) << QString::fromUtf8(key)
                        << QString::fromUtf8(expected);
}

void TestIni::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const char* player = "播放器设置";
    const char* address = "播放器地址";
    // A null QByteArray and an empty one both read as an empty value.
    addRead("no file", QByteArray(), "", player, address);
    addRead("empty file", "", "", player, address);
    addRead("no such section", encoded("[其他]\r\n播放器地址=C:\\a.exe\r\n"), "", player, address);
    addRead("no such key", encoded("[播放器设置]\r\n别的=1\r\n"), "", player, address);
    addRead("empty value", encoded("[播放器设置]\r\n播放器地址=\r\n"), "", player, address);
    addRead("value", encoded("[播放器设置]\r\n播放器地址=D:\\播放器\\mpc.exe\r\n"),
            "D:\\播放器\\mpc.exe", player, address);
    // Section and key names match ignoring ASCII case and the blanks around them, both in the file
    // and in the names given.
    addRead("names ignore ASCII case and outer spaces", "\t[ Player Set ] \nPlayer Path = x\n", "x",
            "player set", "PLAYER PATH");
    addRead("given names are trimmed", "[s]\nk=x\n", "x", " s\t", "k ");
    addRead("spaces around the value", "[s]\r\nk= \t C:\\a b.exe \t\r\n", "C:\\a b.exe");
    addRead("double quotes removed", "[s]\r\nk=\"C:\\a b.exe\"\r\n", "C:\\a b.exe");
    // Quotes are removed only as a pair at both ends, so a lone opening quote stays in the value.
    addRead("unmatched quote kept", "[s]\r\nk=\"C:\\a.exe\r\n", "\"C:\\a.exe");
    // One quote is both the first and the last character, yet no pair of quotes.
    addRead("a lone quote kept", gb("[播放器设置]\r\n播放器地址=\"\r\n"), "\"", player, address);
    addRead("two quotes: an empty value", "[s]\r\nk=\"\"\r\n", "");
    addRead("duplicate keys: the first", "[s]\r\nk=1\r\nk=2\r\n", "1");
    addRead("duplicate sections: the first", "[s]\r\nk=1\r\n[s]\r\nk=2\r\n", "1");
    addRead("the next section ends the section", "[s]\r\n[t]\r\nk=x\r\n", "");
    // A key before the first header belongs to no section and is not found.
    addRead("a key before any section", "k=x\r\n[s]\r\n", "");
    addRead("bare \\n, no final line end", "[s]\nk=x", "x");
    // Invalid bytes and NULs neither stop the read nor hide a later section.
    addRead("garbage bytes", QByteArrayLiteral("\xff\x00\x81\n[\x81]=\r\n\x00=\r\n[s]\r\nk=x\r\n"),
            "x");
    // A megabyte of 0x81 bytes with no line end reads as nothing found.
    addRead("no line end at all", QByteArray(1 << 20, '\x81'), "");
    addRead("1 MB line", "[s]\r\n" + oneMegabyte + "\r\nk=x\r\n", "x");
    // Lines of "[" with no "]" are not headers, so the [s] after them is still found.
    addRead("1 MB of [ without ]", QByteArray(1 << 20, '[') + "\n[s]\nk=x", "x");
    // In GB18030 the second byte of 慮 is "]", those of 丄 and 乤 differ only as "A" and "a" do.
    addRead("a ] byte inside a section name", gb("[慮]\r\nk=x\r\n"), "x", "慮");
    // Case is ignored only for whole ASCII characters, not for bytes inside a two-byte character,
    // so 丄 does not match 乤.
    addRead("letter bytes inside characters keep their case", gb("[s]\r\n丄=x\r\n"), "", "s", "乤");
    addRead("a Chinese section name", encoded("[慮]\r\nk=x\r\n"), "x", "慮");
    addRead("ASCII after a Chinese character ignores case", encoded("[s]\r\n中A=x\r\n"), "x", "s",
            "中a");
    addRead("an earlier version's GB18030 file", earlierFile, "D:\\播放器\\mpc.exe", player,
            address);
    addRead("the euro sign", "[s]\r\nk=C:\\" + euro + "\r\n", "C:\\€");
    // Each line is decoded on its own, so a GB18030 header and a key line in the system's encoding
    // still match.
    addRead("earlier and present lines in one file",
            gb("[播放器设置]\r\n") + encoded("播放器地址=D:\\新\r\n"), "D:\\新", player, address);

    // 10239 'a' bytes, the length a value is cut to.
    const QByteArray cut(10239, 'a');
    // The value runs 2 MB past the cut and must come back as exactly the first 10239 bytes.
    QTest::newRow("huge value cut to 10239 bytes")
        << "[s]\r\nk=" + cut + QByteArray(2 << 20, 'b') + "\r\n"
        << "s"
        << "k" << QString::fromLatin1(cut);
    // A Chinese character at the end: inside the 10239 bytes, or cut off whole where it would
    // reach past them; in the system's code page and in an earlier version's GB18030.
    const std::pair<QString, QByteArray> forms[] = {{QString(), encoded("中")},
                                                    {u" (GB18030)"_qs, gb("中")}};
    for (const auto& [form, zhong] : forms) {
        // room leaves just enough bytes for 中 to end on byte 10239. With 中 as 3 UTF-8 bytes, room
        // is 10236; in the 2-byte GB18030 form it is 10237.
        const qsizetype room = 10239 - zhong.size();
        QTest::newRow(qPrintable(u"exactly 10239 bytes"_qs + form))
            << "[s]\r\nk=" + cut.left(room) + zhong << "s"
            << "k" << QString::fromLatin1(cut.left(room)) + u"中";
        // One more 'a' pushes the character's last byte past 10239, so the whole character is
        // dropped rather than split.
        QTest::newRow(qPrintable(u"the cut never splits a character"_qs + form))
            << "[s]\r\nk=" + cut.left(room + 1) + zhong << "s"
            << "k" << QString::fromLatin1(cut.left(room + 1));
    }
    // With its quotes the value is 10241 bytes. The quotes are removed first, so all 10239 'a'
    // bytes inside them are kept.
    QTest::newRow("quotes go before the cut") << "[s]\r\nk=\"" + cut + "\""
                                              << "s"
                                              << "k" << QString::fromLatin1(cut);
}

void TestIni::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    // value gets the raw bytes, so each row's encoding reaches the reader unchanged.
    QCOMPARE(ini::value(file, section, key), expected);
}

// `before` null: there is no settings file yet, which is given as no bytes.
void TestIni::addWrite(const char* name, const QByteArray& before, const QByteArray& after,
                       const char* value, const char* section, const char* key)
{
    // The order of values here must match the addColumn calls in write_data.
    QTest::newRow(name) << before << QString::fromUtf8(section) << QString::fromUtf8(key)
                        << QString::fromUtf8(value) << after;
}

void TestIni::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    addWrite("creates the file", QByteArray(),
             encoded("[播放器设置]\r\n播放器地址=C:\\播放器\\p.exe\r\n"), "C:\\播放器\\p.exe",
             "播放器设置", "播放器地址");
    addWrite("empty value", QByteArray(), encoded("[播放器设置]\r\n播放器地址=\r\n"), "",
             "播放器设置", "播放器地址");
    addWrite("replaces a Chinese key's value", encoded("[播放器设置]\r\n播放器地址=旧\r\n"),
             encoded("[播放器设置]\r\n播放器地址=C:\\新.exe\r\n"), "C:\\新.exe", "播放器设置",
             "播放器地址");
    // Setting a key in a GB18030 file rewrites only that key's line, in the system's encoding. The
    // header keeps its GB18030 bytes.
    addWrite("an earlier version's GB18030 file: the key's line in the system's code page",
             earlierFile, gb("[播放器设置]\r\n") + encoded("播放器地址=C:\\新.exe\r\n"),
             "C:\\新.exe", "播放器设置", "播放器地址");
    // The new key goes into the existing GB18030 section, after its last key, rather than into a
    // new section.
    addWrite("an earlier version's section gets the new key", gb("[播放器设置]\r\n别的=1\r\n"),
             gb("[播放器设置]\r\n别的=1\r\n") + encoded("播放器地址=v\r\n"), "v", "播放器设置",
             "播放器地址");
    addWrite("the euro sign", QByteArray(), "[s]\r\nk=C:\\" + euro + "\r\n", "C:\\€");
    addWrite("empty file", "", "[s]\r\nk=v\r\n");
    addWrite("new section at the end", "[t]\r\na=1\r\n", "[t]\r\na=1\r\n[s]\r\nk=v\r\n");
    // A last line without a line end gets CRLF before the new section is appended.
    addWrite("line end added before a new section", "[t]\na=1", "[t]\na=1\r\n[s]\r\nk=v\r\n");
    // A comment line, a key of the same name in another section, a target key that differs in case
    // and blanks, and garbage bytes. Only the K line is replaced, by "k=new" using the key as
    // given.
    const QByteArray others =
        QByteArrayLiteral("; note\n[t]\r\nk=1\n[s]\r\n  K = old \r\nafter=2\n\xff\xfe\x00junk\r\n");
    QByteArray othersAfter = others;
    othersAfter.replace("  K = old ", "k=new");
    addWrite("only the key's line changes", others, othersAfter, "new");
    // The edited line keeps its own line end, here a bare \n.
    addWrite("a bare \\n line end kept", "[s]\nk=old\n[t]\n", "[s]\nk=new\n[t]\n", "new");
    addWrite("last line without line end", "[s]\r\nk=old", "[s]\r\nk=new", "new");
    // A new key goes after the section's last key line, ahead of the blank line, not at the end of
    // the file.
    addWrite("new key after the section's last key", "[s]\r\na=1\r\nb=2\r\n\r\n[t]\r\nc=3\r\n",
             "[s]\r\na=1\r\nb=2\r\nk=v\r\n\r\n[t]\r\nc=3\r\n");
    // Added lines end in CRLF even where the file uses bare \n.
    addWrite("new key right after a bare header", "[s]\n\n[t]\n", "[s]\nk=v\r\n\n[t]\n");
    addWrite("new key after a line without line end", "[s]\r\na=1", "[s]\r\na=1\r\nk=v\r\n");
    addWrite("duplicate keys: the first written", "[s]\r\nk=1\r\nk=2\r\n", "[s]\r\nk=v\r\nk=2\r\n");
    addWrite("duplicate sections: the first gets the key", "[s]\r\na=1\r\n[s]\r\nk=2\r\n",
             "[s]\r\na=1\r\nk=v\r\n[s]\r\nk=2\r\n");
    // A line without "=" counts as the key with no value, so it is rewritten instead of a second k
    // being added.
    addWrite("a line without = is that key", "[s]\r\nk\r\n", "[s]\r\nk=v\r\n");
    // Garbage without a line end gets CRLF, then the new section.
    addWrite("garbage without line end kept", QByteArrayLiteral("\x00\xff\x81"),
             QByteArrayLiteral("\x00\xff\x81\r\n[s]\r\nk=v\r\n"));
    addWrite("1 MB line kept", "[t]\r\n" + oneMegabyte,
             "[t]\r\n" + oneMegabyte + "\r\n[s]\r\nk=v\r\n");
}

void TestIni::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    const QByteArray written = ini::withValue(before, section, key, value);
    QCOMPARE(written, after);
    // Reading the written bytes back must give the value that was set.
    QCOMPARE(ini::value(written, section, key), value);
}

QTEST_APPLESS_MAIN(TestIni)
#include "tst_ini.moc"
