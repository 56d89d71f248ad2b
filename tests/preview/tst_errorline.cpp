/*
 * Checks that errorLineOf finds, in an error message, the line number of the place naming the
 * given script, or -1 when none does. Each data row pairs a message with its expected line, and
 * the test slot passes the same path the rows build into their messages, so the two must stay
 * equal.
 */
#include "preview/errorline.h"

#include <QTest>

using namespace morvane::preview;

class TestErrorLine : public QObject
{
    Q_OBJECT

private slots:
    void lineOfTheScript_data();
    void lineOfTheScript();
};

void TestErrorLine::lineOfTheScript_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("line");

    // The path has non-ASCII folders and an upper-case extension; a place must name this exact
    // path to count.
    const QString ours = QStringLiteral("/t/临时文件/预览用.AVS");
    QTest::newRow("line") << "Script error: There is no function named 'Foo'. / (" + ours +
                                 ", line 12)"
                          << 12;
    QTest::newRow("on lines of their own")
        << "Script error: There is no function named 'Foo'.\n(" + ours + ", line 12)" << 12;
    QTest::newRow("line and column")
        << "Script error: syntax error / (" + ours + ", line 3, column 9)" << 3;
    QTest::newRow("Windows line ends") << "Script error: syntax error\r\n(" + ours + ", line 7)\r\n"
                                       << 7;
    QTest::newRow("no place") << QStringLiteral("Cannot open the file") << -1;
    QTest::newRow("another script only")
        << QStringLiteral("Script error: syntax error / (/t/inner.avs, line 2)") << -1;
    // An error in an imported script: ours is the line that imported it.
    QTest::newRow("imported script, then ours")
        << "Script error: syntax error / (/t/inner.avs, line 2) / (" + ours + ", line 9)" << 9;
    QTest::newRow("a script of the same name elsewhere")
        << QStringLiteral("error / (/other/临时文件/预览用.AVS, line 2)") << -1;
    // A place followed by more text on its line is expected to give -1.
    QTest::newRow("a place inside the text is no place")
        << "Invalid arguments to function 'crop' (" + ours + ", line 4) here" << -1;
}

void TestErrorLine::lineOfTheScript()
{
    QFETCH(QString, message);
    QFETCH(int, line);
    QCOMPARE(errorLineOf(message, QStringLiteral("/t/临时文件/预览用.AVS")), line);
}

QTEST_MAIN(TestErrorLine)
#include "tst_errorline.moc"
