// Where an index is kept, and which changes to a file make it a new one.

#include "plugins/dgdecode/indexcache.h"

#include <QTemporaryDir>
#include <QTest>
#include <fstream>

using namespace morvane::plugins;

class TestIndexCache : public QObject
{
    Q_OBJECT

private slots:
    void folder_data();
    void folder();
    void nameFollowsPathSizeAndTime();
    void pruningTakesTheLeastRecentlyUsed_data();
    void pruningTakesTheLeastRecentlyUsed();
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

void TestIndexCache::pruningTakesTheLeastRecentlyUsed_data()
{
    // Files a.ffindex to d.ffindex of 100 bytes each, a used longest ago and d last, and a file
    // of another kind, older than all, which is never the cache's to remove.
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("keep");
    QTest::addColumn<QString>("left");

    QTest::newRow("under the limit") << 400 << "d"
                                     << "abcd";
    QTest::newRow("one over") << 300 << "d"
                              << "bcd";
    QTest::newRow("the oldest kept, being the one used") << 200 << "a"
                                                         << "ad";
    QTest::newRow("all but the one used") << 0 << "c"
                                          << "c";
}

// The folder is trimmed to its limit from the indexes used longest ago, never the one in use.
void TestIndexCache::pruningTakesTheLeastRecentlyUsed()
{
    QFETCH(int, limit);
    QFETCH(QString, keep);
    QFETCH(QString, left);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    const auto now = std::filesystem::file_time_type::clock::now();
    const auto write = [&](const std::string& name, int age) {
        std::ofstream(folder / name) << std::string(100, 'x');
        std::filesystem::last_write_time(folder / name, now - std::chrono::hours(age));
    };
    write("notes.txt", 10);
    write("a.ffindex", 4);
    write("b.ffindex", 3);
    write("c.ffindex", 2);
    write("d.ffindex", 1);

    pruneIndexFolder(folder, folder / (keep.toStdString() + ".ffindex"), limit);
    QString found;
    for (const char name : std::string("abcd")) {
        if (std::filesystem::exists(folder / (std::string(1, name) + ".ffindex")))
            found += QLatin1Char(name);
    }
    QCOMPARE(found, left);
    QVERIFY(std::filesystem::exists(folder / "notes.txt"));
}

QTEST_APPLESS_MAIN(TestIndexCache)
#include "tst_indexcache.moc"
