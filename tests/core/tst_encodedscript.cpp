/*
 * Checks that EncodedScript's bytes, kept up to date across edits, match test::wholeScriptBytes
 * run on the whole edited text. Each case resets the script to a starting text and passes replace
 * the text as it was before the edit. It then compares the kept bytes with those of the edited
 * text encoded afresh. oneEdit covers single chosen edits around breaks and surrogate halves, and
 * randomEditsOfALongScript makes hundreds of random edits from a fixed seed.
 */
#include "core/codepage.h"
#include "core/encodedscript.h"
#include "tests/support/scriptbytes.h"

#include <QRandomGenerator>
#include <QTest>

using namespace morvane;

namespace {

// A high and a low surrogate half. Together they form one character; apart, each is a lone half,
// so edits can split or join a pair.
const QChar high(0xD83D);
const QChar low(0xDE00);

} // namespace

// The bytes kept in step with edits must always be the bytes of the whole text encoded afresh.
class TestEncodedScript : public QObject
{
    Q_OBJECT

private slots:
    void oneEdit_data();
    void oneEdit();
    void randomEditsOfALongScript();
};

void TestEncodedScript::oneEdit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("added");

    // Both halves in order, making one character outside the basic plane that takes two UTF-16
    // units.
    const QString pair = QString(high) + low;
    const QString para(QChar::ParagraphSeparator);
    QTest::newRow("typed at the end") << u"Version()"_qs << 9 << 0 << u"#"_qs;
    QTest::newRow("Chinese typed in ASCII") << u"crop()"_qs << 5 << 0 << u"中文"_qs;
    QTest::newRow("break typed") << u"ab"_qs << 1 << 0 << para;
    QTest::newRow("line break typed") << u"ab"_qs << 1 << 0 << QString(QChar::LineSeparator);
    QTest::newRow("break removed") << (u"a"_qs + para + u"b"_qs) << 1 << 1 << QString();
    QTest::newRow("everything replaced") << u"中a文"_qs << 0 << 3 << u"xyz"_qs;
    QTest::newRow("emptied") << u"中a文"_qs << 0 << 3 << QString();
    QTest::newRow("into empty") << QString() << 0 << 0 << (u"中"_qs + para);
    QTest::newRow("pair typed") << u"ab"_qs << 1 << 0 << pair;
    // Position 2 of "x" + pair lies between the halves, so the typed "a" leaves both halves lone.
    QTest::newRow("typed between the halves of a pair") << (u"x"_qs + pair) << 2 << 0 << u"a"_qs;
    QTest::newRow("high half removed") << (u"x"_qs + pair + u"y"_qs) << 1 << 1 << QString();
    QTest::newRow("low half removed") << (u"x"_qs + pair + u"y"_qs) << 2 << 1 << QString();
    // Removing 2 units at position 1 drops "ab", so two lone halves become one complete pair.
    QTest::newRow("halves brought together")
        << (QString(high) + u"ab"_qs + low) << 1 << 2 << QString();
    QTest::newRow("high half typed before a lone low")
        << (u"x"_qs + low) << 1 << 0 << QString(high);
    QTest::newRow("low half typed after a lone high") << (u"x"_qs + high) << 2 << 0 << QString(low);
}

void TestEncodedScript::oneEdit()
{
    QFETCH(QString, before);
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(QString, added);

    EncodedScript script;
    script.reset(before);
    // Checking right after reset means a later mismatch points at replace, not at the start.
    QCOMPARE(script.bytes(), test::wholeScriptBytes(before));
    // replace takes the text as it was before the edit, together with the edit itself.
    script.replace(before, position, removed, added);
    // The same edit applied to a copy gives the expected text, which is then encoded whole as the
    // reference.
    const QString after = QString(before).replace(position, removed, added);
    // Hex with a space between bytes makes a failure message show which bytes differ.
    QCOMPARE(script.bytes().toHex(' '), test::wholeScriptBytes(after).toHex(' '));
}

void TestEncodedScript::randomEditsOfALongScript()
{
    // Long enough for dozens of marks; edits of every size anywhere, pastes that leave long
    // stretches without marks, surrogate halves and breaks at the edges.
    const QStringList pieces = {u"Trim(0,99)"_qs,
                                QString(QChar::ParagraphSeparator),
                                QString(QChar::LineSeparator),
                                u"#片段 剪辑"_qs,
                                u"\U0001F600"_qs,
                                QString(high),
                                QString(low),
                                QString(QChar(0x00A0)),
                                QString(QChar(0x20AC))};
    // A fixed seed makes every run perform the same edits, so a failing step can be repeated.
    QRandomGenerator random(1212);
    const auto randomText = [&](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += pieces[random.bounded(int(pieces.size()))];
        return text;
    };

    QString text = randomText(20000);
    EncodedScript script;
    script.reset(text);
    QCOMPARE(script.bytes(), test::wholeScriptBytes(text));
    for (int step = 0; step < 600; ++step) {
        // position runs from 0 to size, so insertion at the very end is included.
        const auto position = random.bounded(int(text.size()) + 1);
        const int kind = random.bounded(10);
        // One kind in ten may remove anything up to the end. The others remove at most 3 units and
        // never pass the end: with size 5 and position 4, min(3, 1) + 1 = 2 gives 0 or 1.
        const auto removed = kind == 0
                                 ? random.bounded(int(text.size()) - position + 1)
                                 : random.bounded(std::min(3, int(text.size()) - position) + 1);
        // Kind 1 pastes up to 2999 pieces, which leaves long stretches to re-encode. Other kinds
        // add at most 2 pieces.
        const QString added =
            kind == 1 ? randomText(random.bounded(3000)) : randomText(random.bounded(3));
        // text still holds the old contents here; it is edited only on the next line, after the
        // script.
        script.replace(text, position, removed, added);
        text.replace(position, removed, added);
        // The message names the step instead of printing both byte arrays.
        if (script.bytes() != test::wholeScriptBytes(text))
            QFAIL(qPrintable(QStringLiteral("step %1 differs").arg(step)));
        // Once edits shrink the text below 1000 units, a fresh long text is made and the script is
        // reset to it, so later steps still work on a long script.
        if (text.size() < 1000)
            text = randomText(20000), script.reset(text);
    }
}

QTEST_APPLESS_MAIN(TestEncodedScript)
#include "tst_encodedscript.moc"
