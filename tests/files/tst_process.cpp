/*
 * Tests the process helpers in three ways: a command line built by windowsCommandLine from a
 * program and one argument must split back into exactly those two strings, startProgram must hand
 * one argument to a real child unchanged, and startProgram must refuse to start what cannot run. A
 * local splitter follows the Windows parsing rules. splitProgram takes the program name, then
 * splitArgument reads each later argument, and both move one shared index forward. The start tests
 * use a fake program that writes its argument count and its arguments, each ending in NUL, to an
 * output file. The test treats that file appearing as the sign that the child ran.
 */
#include "files/process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace morvane;

namespace {

// Only space and tab split words here, so line breaks stay inside an argument, as the "line
// breaks, tab" row expects.
bool isWindowsSpace(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The program name as the Windows parser splits it off: up to the next quote when it starts with
// one, otherwise up to white space; backslashes mean nothing there.
QString splitProgram(const QString& line, qsizetype& i)
{
    // Worked case: for "ab" x the closing quote is at 3, so i becomes 4 and "ab" is returned. With
    // no closing quote, end is the line's size and the rest of the line becomes the name.
    if (line.startsWith(u'"')) {
        qsizetype end = line.indexOf(u'"', 1);
        if (end < 0) {
            end = line.size();
        }
        i = std::min(end + 1, line.size());
        return line.mid(1, end - 1);
    }
    // This branch counts from the i passed in, which the caller sets to 0.
    while (i < line.size() && !isWindowsSpace(line[i])) {
        ++i;
    }
    return line.left(i);
}

// One argument after the program name: 2n backslashes and a quote give n backslashes and toggle
// quoting; 2n+1 backslashes and a quote give n backslashes and a literal quote; other backslashes
// are literal; white space outside quotes ends the argument.
QString splitArgument(const QString& line, qsizetype& i)
{
    QString argument;
    bool quoted = false;
    // While quoted, white space does not end the argument, so spaces and tabs inside quotes are
    // kept.
    while (i < line.size() && (quoted || !isWindowsSpace(line[i]))) {
        if (line[i] == u'\\') {
            qsizetype count = 0;
            while (i < line.size() && line[i] == u'\\') {
                ++count;
                ++i;
            }
            // Worked case: three backslashes then a quote give one backslash and a literal quote.
            // Four give two backslashes, and the quote is left to toggle quoting on the next pass.
            const bool beforeQuote = i < line.size() && line[i] == u'"';
            argument += QString(beforeQuote ? count / 2 : count, u'\\');
            if (beforeQuote && count % 2 == 1) {
                argument += u'"';
                ++i;
            }
        } else if (line[i] == u'"') {
            quoted = !quoted;
            ++i;
        } else {
            argument += line[i++];
        }
    }
    return argument;
}

// The result holds the program name plus one string for each white-space-separated argument.
QStringList splitWindowsCommandLine(const QString& line)
{
    qsizetype i = 0;
    // The program name always comes first, even when it is empty.
    QStringList result{splitProgram(line, i)};
    for (;;) {
        // Runs of white space are skipped and trailing white space adds nothing, so an empty
        // argument can only come back from a pair of quotes.
        while (i < line.size() && isWindowsSpace(line[i])) {
            ++i;
        }
        if (i >= line.size()) {
            return result;
        }
        result.append(splitArgument(line, i));
    }
}

// This string mixes quotes, a dash, a backslash before a space and before a quote, a tab, line
// breaks, Korean letters and a character outside the BMP. The 10000-character rows repeat it and
// then cut it to length.
const QString kAwkward = u"say \"hi\" -x C:\\dir\\ \\\\server\\\" tab\there\nline\r\n한글 😀"_qs;

#ifdef Q_OS_WIN
// A copy of a real program that writes its argument count and arguments, each ending in NUL, to
// the file named in its environment; the name has a space and a non-ASCII letter.
QString writeFakeProgram(const QString& folder, const QString& outputPath)
{
    const QString path = folder + u"/fake program ü.exe"_qs;
    if (!QFile::copy(QStringLiteral(MORVANE_ARGUMENT_WRITER), path))
        return {};
    // The output path reaches the copied program through the environment, in native separators and
    // UTF-8.
    qputenv("MORVANE_ARGUMENTS_FILE", QDir::toNativeSeparators(outputPath).toUtf8());
    return path;
}

// A file whose name says program but whose bytes are text.
bool makeNotAProgram(const QString& program)
{
    QFile file(program);
    // Truncating replaces the copied program's bytes, so the name keeps its .exe ending while the
    // content is only text.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write("not a program\n") > 0;
}

QString decodeArgument(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}
#else
// A shell script that writes its argument count and arguments, each ending in NUL, to a file.
QString writeFakeProgram(const QString& folder, const QString& outputPath)
{
    const QString path = folder + u"/fake program ü"_qs;
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) {
        return {};
    }
    // printf writes $# and then each argument, each followed by NUL, into a .part file. The mv
    // then makes the output appear complete in a single step.
    script.write("#!/bin/sh\nout='" + QFile::encodeName(outputPath) +
                 "'\nprintf '%s\\0' \"$#\" \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    script.close();
    // The execute bits are set for owner, group and others so the script can run.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                          QFileDevice::ExeOther);
    return path;
}

bool makeNotAProgram(const QString& program)
{
    // The file is left with owner read and write only, which clears every execute bit.
    return QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString decodeArgument(const QByteArray& bytes)
{
    // decodeName reverses the local file-name encoding that the shell passed through unchanged.
    return QFile::decodeName(bytes);
}
#endif

} // namespace

class TestProcess : public QObject
{
    Q_OBJECT

private slots:
    void windowsCommandLineSplitsBack_data();
    void windowsCommandLineSplitsBack();
    void argumentArrivesWhole_data();
    void argumentArrivesWhole();
    void refusesWhatCannotStart_data();
    void refusesWhatCannotStart();
};

void TestProcess::windowsCommandLineSplitsBack_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("argument");

    const QString player = u"C:\\Tools\\player.exe"_qs;
    QTest::newRow("plain") << player << u"movie.avs"_qs;
    QTest::newRow("spaces in both")
        << u"C:\\Program Files\\Player\\player.exe"_qs << u"D:\\My Videos\\a b.avs"_qs;
    QTest::newRow("tab in program") << u"C:\\odd\tname\\p.exe"_qs << u"x"_qs;
    QTest::newRow("quotes") << player << u"say \"hi\""_qs;
    QTest::newRow("only quotes") << player << u"\"\"\""_qs;
    QTest::newRow("backslash before quote") << player << u"a\\\"b"_qs;
    QTest::newRow("backslashes before quote") << player << u"a\\\\\\\"b\\\\\""_qs;
    QTest::newRow("trailing backslash") << player << u"C:\\dir\\"_qs;
    QTest::newRow("trailing backslashes, space") << player << u"C:\\my dir\\\\"_qs;
    QTest::newRow("unc path") << player << u"\\\\server\\share\\"_qs;
    QTest::newRow("leading dash") << player << u"-x --help"_qs;
    QTest::newRow("line breaks, tab") << player << u"one\ntwo\r\n\tthree "_qs;
    QTest::newRow("empty") << player << QString();
    QTest::newRow("white space only") << player << u"  \t "_qs;
    QTest::newRow("non-gbk") << player << u"한글 😀"_qs;
    QTest::newRow("10000 characters")
        << player << kAwkward.repeated(10000 / kAwkward.size() + 1).left(10000);
}

void TestProcess::windowsCommandLineSplitsBack()
{
    QFETCH(QString, program);
    QFETCH(QString, argument);

    const QString line = windowsCommandLine(program, argument);
    QCOMPARE(splitWindowsCommandLine(line), (QStringList{program, argument}));
}

void TestProcess::argumentArrivesWhole_data()
{
    QTest::addColumn<QString>("argument");

    QTest::newRow("spaces, quotes, dash, non-ascii") << kAwkward;
    QTest::newRow("leading dash") << u"--version"_qs;
    QTest::newRow("empty") << QString();
    QTest::newRow("10000 characters") << kAwkward.repeated(10000 / kAwkward.size() + 1).left(10000);
}

void TestProcess::argumentArrivesWhole()
{
    QFETCH(QString, argument);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString output = folder.filePath(u"arguments"_qs);
    const QString program = writeFakeProgram(folder.path(), output);
    QVERIFY(!program.isEmpty());

    QVERIFY(startProgram(program, argument));
    // The child runs on its own, so the test polls for up to 10 seconds until the output file
    // exists.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 10000);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Splitting "1\0x\0" on NUL gives "1", "x" and a final empty field.
    QList<QByteArray> fields = file.readAll().split('\0');
    QCOMPARE(fields.takeLast(), QByteArray()); // every field ends in NUL
    // A count of "1" shows the argument arrived as a single argument, even when it is empty or has
    // spaces.
    QCOMPARE(fields.value(0), QByteArray("1"));
    QCOMPARE(decodeArgument(fields.value(1)), argument);
}

void TestProcess::refusesWhatCannotStart_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("missing program") << u"missing"_qs;
    QTest::newRow("not executable") << u"plain file"_qs;
    QTest::newRow("folder") << u"folder"_qs;
    QTest::newRow("empty program path") << u"empty"_qs;
    QTest::newRow("argument with nul") << u"nul"_qs;
}

void TestProcess::refusesWhatCannotStart()
{
    QFETCH(QString, kind);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString output = folder.filePath(u"arguments"_qs);
    // The fake program is written first, so the output path is prepared in every case before any
    // of them changes program or argument.
    QString program = writeFakeProgram(folder.path(), output);
    QString argument = u"x"_qs;
    if (kind == u"missing") {
        program = folder.filePath(u"no such program"_qs);
    } else if (kind == u"plain file") {
        QVERIFY(makeNotAProgram(program));
    } else if (kind == u"folder") {
        program = folder.filePath(u"a folder"_qs);
        QVERIFY(QDir().mkpath(program));
    } else if (kind == u"empty") {
        program.clear();
    } else {
        // This branch covers the "nul" kind: the program is valid, but the argument has a NUL in
        // it.
        argument = u"before"_qs + QChar(0) + u"after"_qs;
    }

    QVERIFY(!startProgram(program, argument));
    // The 200 ms wait gives a wrongly started child time to write its file, so the file's absence
    // afterwards is meaningful.
    QTest::qWait(200);
    QVERIFY(!QFile::exists(output));
}

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
