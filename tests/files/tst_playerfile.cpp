#include "files/playerfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace morvane;

namespace {

// What the platform's rule should answer: Windows reads only the name's last three characters,
// elsewhere the dropped text must be one executable file.
bool expectedHere(bool onWindows, bool elsewhere)
{
#ifdef Q_OS_WIN
    Q_UNUSED(elsewhere);
    return onWindows;
#else
    Q_UNUSED(onWindows);
    return elsewhere;
#endif
}

bool makeProgramFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n") <= 0)
        return false;
    file.close();
#ifdef Q_OS_WIN
    return true; // no executable bit; Qt takes a ".lnk" name for a shortcut and would follow it
#else
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
#endif
}

} // namespace

class TestPlayerFile : public QObject
{
    Q_OBJECT

private slots:
    void droppedText_data();
    void droppedText();
};

void TestPlayerFile::droppedText_data()
{
    QTest::addColumn<QStringList>("files"); // made as executable files in a temporary folder
    QTest::addColumn<QString>("dropped");   // "%1" stands for that folder
    QTest::addColumn<bool>("onWindows");
    QTest::addColumn<bool>("elsewhere");

    QTest::newRow("x.exe") << QStringList{u"x.exe"_qs} << u"%1/x.exe"_qs << true << true;
    QTest::newRow("x.EXE") << QStringList{u"x.EXE"_qs} << u"%1/x.EXE"_qs << true << true;
    QTest::newRow("x.Exe") << QStringList{u"x.Exe"_qs} << u"%1/x.Exe"_qs << true << true;
    QTest::newRow("x.lnk") << QStringList{u"x.lnk"_qs} << u"%1/x.lnk"_qs << false << true;
    QTest::newRow("two files") << QStringList{u"a.exe"_qs, u"b.exe"_qs}
                               << u"%1/a.exe\r\n%1/b.exe\r\n"_qs << false << false;
    QTest::newRow("exe not on disk") << QStringList() << u"%1/gone.exe"_qs << true << false;
    QTest::newRow("no extension") << QStringList{u"player"_qs} << u"%1/player"_qs << false << true;
    QTest::newRow("folder") << QStringList() << u"%1/"_qs << false << false;
    QTest::newRow("empty") << QStringList() << QString() << false << false;
}

void TestPlayerFile::droppedText()
{
    QFETCH(QStringList, files);
    QFETCH(QString, dropped);
    QFETCH(bool, onWindows);
    QFETCH(bool, elsewhere);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const QString& name : files)
        QVERIFY(makeProgramFile(folder.filePath(name)));
    const QString text = dropped.isEmpty() ? dropped : dropped.arg(folder.path());

    QCOMPARE(isPlayerProgram(text), expectedHere(onWindows, elsewhere));
}

QTEST_GUILESS_MAIN(TestPlayerFile)
#include "tst_playerfile.moc"
