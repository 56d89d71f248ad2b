// Where an index is kept, and which changes to a file make it a new one.

#include "plugins/dgdecode/indexcache.h"

#include <QTest>

using namespace morvane::plugins;

class TestIndexCache : public QObject
{
    Q_OBJECT

private slots:
    void folder_data();
    void folder();
    void nameFollowsPathSizeAndTime();
};

void TestIndexCache::folder_data()
{
    QTest::addColumn<QByteArray>("xdg"); // "-" for unset
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("expected");

    QTest::newRow("XDG_CACHE_HOME") << QByteArray("/c") << QByteArray("/h") << "/c/morvane/index";
    QTest::newRow("no XDG_CACHE_HOME")
        << QByteArray("-") << QByteArray("/h") << "/h/.cache/morvane/index";
    // The XDG base directory rules ignore a relative path: it would depend on where the
    // preview was started.
    QTest::newRow("relative XDG_CACHE_HOME")
        << QByteArray("cache") << QByteArray("/h") << "/h/.cache/morvane/index";
    QTest::newRow("empty XDG_CACHE_HOME")
        << QByteArray("") << QByteArray("/h") << "/h/.cache/morvane/index";
    QTest::newRow("neither") << QByteArray("-") << QByteArray("-") << QString();
    QTest::newRow("Chinese home") << QByteArray("-") << QByteArray("/家/用户")
                                  << "/家/用户/.cache/morvane/index";
}

void TestIndexCache::folder()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QByteArray, home);
    QFETCH(QString, expected);
    const char* xdgValue = xdg == "-" ? nullptr : xdg.constData();
    const char* homeValue = home == "-" ? nullptr : home.constData();
    QCOMPARE(QString::fromStdString(indexFolder(xdgValue, homeValue).string()), expected);
}

void TestIndexCache::nameFollowsPathSizeAndTime()
{
    const FileStamp stamp{"/视频/片段 1.mp4", 1000, 1700000000000000000};
    const std::string name = indexFileName(stamp);
    QCOMPARE(indexFileName(stamp), name); // the same file finds its index again
    QVERIFY(QByteArray::fromStdString(name).endsWith(".ffindex"));
    QVERIFY(name.find('/') == std::string::npos);

    const FileStamp changes[] = {
        {"/视频/片段 2.mp4", 1000, 1700000000000000000},
        {"/视频/片段 1.mp4", 1001, 1700000000000000000},
        {"/视频/片段 1.mp4", 1000, 1700000000000000001}, // rewritten within the same second
    };
    for (const FileStamp& changed : changes)
        QVERIFY2(indexFileName(changed) != name, changed.path.c_str());
}

QTEST_APPLESS_MAIN(TestIndexCache)
#include "tst_indexcache.moc"
