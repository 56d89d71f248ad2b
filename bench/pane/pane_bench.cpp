// Keystroke benchmark: the time from a key pressed in the script pane, or with "editor" in the
// editor window's box, to the preview file written, against a bare write of the same bytes to the
// same folder, measured in the same run.
// Usage: morvane-pane-bench [editor] [ROUNDS] [PAUSE_MS]   (runs offscreen)
//
// Each key and each bare write is followed by a pause (10 ms unless told), as between a quick
// typist's keys. Without one, the write-back of a file's previous content is still in flight when
// it is written again, and the figures say more about which file waited longer than about the
// keystroke.
#include "core/codepage.h"
#include "tests/ui/controls.h"
#include "tunes/tuneplayer.h"
#include "ui/editorwindow.h"
#include "ui/mainwindow.h"
#include "ui/widgets/scriptpane.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace controls = morvane::test::controls;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A script of roughly `bytes` bytes: AviSynth lines with some Chinese comments.
QString scriptOfSize(qsizetype bytes)
{
    QString text;
    for (int i = 0; text.size() < bytes; ++i)
        text += QStringLiteral("Trim(%1,%2) #片段%1 剪辑\r\n").arg(i * 100).arg(i * 100 + 99);
    return text; // Chinese takes two (GB18030) or three (UTF-8) bytes: a little more than `bytes`
}

// The editor window draws whether to play its tune; here it never does.
class SilentTunes : public morvane::TunePlayer
{
public:
    void play(const QByteArray&) override {}
    void stop() override {}
    bool isPlaying() const override { return false; }
};

double bareWrite(const QString& path, const QByteArray& bytes)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    file.close();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool inEditor = argc > 1 && std::strcmp(argv[1], "editor") == 0;
    const int rest = inEditor ? 2 : 1; // where ROUNDS and PAUSE_MS begin
    const int rounds = argc > rest ? std::max(5, atoi(argv[rest])) : 301;
    const int pause = argc > rest + 1 ? std::max(0, atoi(argv[rest + 1])) : 10;

    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("临时文件"));
    morvane::Services services;
    services.programFolder = QDir::toNativeSeparators(folder.path());
    services.message = [](const QString&, morvane::MessageIcon, const QString&) {};
    services.chooseFile = [](const morvane::FileRequest&) { return QString(); };
    services.tunes = std::make_shared<SilentTunes>();
    services.drawTune = [] { return 0; };
    morvane::MainWindow window(services);
    window.show();
    auto* box = window.findChild<morvane::ScriptPane*>(controls::scriptPane);
    // Shown rather than run modally, so that this loop keeps going while it is open.
    std::unique_ptr<morvane::EditorWindow> editor;
    if (inEditor) {
        editor = std::make_unique<morvane::EditorWindow>(window.services(), QString(), &window);
        editor->show();
        box = editor->findChild<morvane::ScriptPane*>(controls::editorBox);
    }
    const QString preview = folder.filePath(QStringLiteral("临时文件/预览用.AVS"));
    const QString bare = folder.filePath(QStringLiteral("临时文件/bare.AVS"));

    std::printf("%s\n%-8s %12s %12s %8s\n", inEditor ? "editor window" : "script pane", "script",
                "keystroke", "bare write", "ratio");
    for (qsizetype size : {qsizetype(100) * 1024, qsizetype(1024) * 1024}) {
        box->writeText(scriptOfSize(size));
        box->setFocus();
        box->moveCursor(QTextCursor::End);
        std::vector<double> keys;
        std::vector<double> writes;
        // Every key writes the preview file, and each is followed by a bare write of the same
        // bytes: both files are rewritten equally often, so the file system treats them alike.
        for (int i = 0; i < rounds; ++i) {
            for (Qt::Key key : {Qt::Key_A, Qt::Key_Backspace}) {
                QElapsedTimer timer;
                timer.start();
                QTest::keyPress(box, key); // the file is written before the key is let go
                keys.push_back(timer.nsecsElapsed() / 1e6);
                QTest::keyRelease(box, key);
                QThread::msleep(pause);
                writes.push_back(bareWrite(bare, morvane::toCodePage(box->text())));
                QThread::msleep(pause);
            }
        }
        const double k = median(keys);
        const double w = median(writes);
        std::printf("%-8s %9.3f ms %9.3f ms %8.2f\n", size > 200000 ? "1 MB" : "100 KB", k, w,
                    k / w);
        if (QFile(preview).size() < size)
            std::printf("  (the preview file was not written!)\n");
    }
    return 0;
}
