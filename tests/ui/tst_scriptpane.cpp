/*
 * Drives the main window's script pane through WindowFixture and checks the results. The edits
 * covered are typing, deleting, random document edits, the modal editor opened by a double-click,
 * Save As and line selection. The checks cover the pane text, the preview file's bytes, and the
 * messages, file requests and tunes the fixture records. init shows the window and waits until it
 * is active so that key clicks reach the pane; cleanup drops the fixture. Several tests remove the
 * 临时文件 folder so that every preview write fails, then count the messages those failures give.
 */
#include "core/codepage.h"
#include "tests/support/diskfull.h"
#include "tests/support/filebytes.h"
#include "tests/support/scriptbytes.h"
#include "tests/ui/controls.h"
#include "tests/ui/windowfixture.h"
#include "ui/editorwindow.h"
#include "ui/widgets/scriptpane.h"

#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

using namespace morvane;
namespace controls = morvane::test::controls;
using morvane::test::DiskFullAfter;
using morvane::test::fileBytes;
using morvane::test::fileBytesOrEmpty;

namespace {

// Runs `inside` while the modal editor window is open, then closes it with Esc.
void withEditor(ScriptPane* pane, const std::function<void(EditorWindow*, ScriptPane*)>& inside)
{
    // A failed QVERIFY inside the timer's lambda only returns from the lambda, so ran stays false
    // and the QVERIFY after the double-click reports it.
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<EditorWindow*>(QApplication::activeModalWidget());
        QVERIFY(editor);
        auto* box = editor->findChild<ScriptPane*>(controls::editorBox);
        QVERIFY(box);
        inside(editor, box);
        // Esc closes the editor, ending its modal loop so the double-click call returns.
        QTest::keyClick(box, Qt::Key_Escape);
        ran = true;
    });
    QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(ran);
}

// The exact message expected for each failed preview write.
const QString writeFailure =
    QStringLiteral("生产AVS成功，但写出失败，检查 临时文件 这个文件夹是否存在，并可写入数据");

} // namespace

class TestScriptPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typedLineBreaksReachFileAsCrLf();
    void emptyPaneGivesEmptyFile();
    void failingWriteToldOncePerChange();
    void editorOpenAndCloseWritesTwice();
    void editorEditsReachPaneAndFile();
    void editorTuneDrawAndStops();
    void saveAsWritesPaneText();
    void saveAsFailureKeepsOldFile();
    void saveAsCancelDoesNothing();
    void textFollowsEveryKindOfEdit();
    void selectLineTakesTheWholeLine_data();
    void selectLineTakesTheWholeLine();

private:
    ScriptPane* pane() { return f->find<ScriptPane>(controls::scriptPane); }
    QPushButton* button(const QString& name) { return f->find<QPushButton>(name); }

    std::unique_ptr<WindowFixture> f;
};

void TestScriptPane::init()
{
    f = std::make_unique<WindowFixture>();
    f->window().show();
    QVERIFY(QTest::qWaitForWindowActive(&f->window()));
}

void TestScriptPane::cleanup()
{
    f.reset();
}

void TestScriptPane::typedLineBreaksReachFileAsCrLf()
{
    pane()->setFocus();
    QTest::keyClicks(pane(), "a");
    QTest::keyClick(pane(), Qt::Key_Return);
    // An unknown key carrying only text sends a CJK character, as an input method would.
    QTest::sendKeyEvent(QTest::Click, pane(), Qt::Key_unknown, QStringLiteral("中"),
                        Qt::NoModifier);
    QTest::keyClicks(pane(), "b");
    // Return reaches the file as "\r\n", and the character's bytes depend on the system code page,
    // one of two forms picked by test::systemBytes.
    QCOMPARE(fileBytes(f->previewPath()),
             test::systemBytes("a\r\n" + QByteArray::fromHex("d6d0") + "b",
                               "a\r\n" + QByteArray::fromHex("e4b8ad") + "b"));
    QCOMPARE(f->window().scriptText(), QStringLiteral("a\r\n中b"));
}

void TestScriptPane::emptyPaneGivesEmptyFile()
{
    // Generates first so there is text to delete; the file then exists with zero bytes.
    QTest::mouseClick(button(controls::generate), Qt::LeftButton);
    pane()->selectAll();
    QTest::keyClick(pane(), Qt::Key_Delete);
    QCOMPARE(fileBytes(f->previewPath()), QByteArray());
}

void TestScriptPane::failingWriteToldOncePerChange()
{
    // rmdir only removes an empty folder, so this also checks nothing was written there yet.
    QVERIFY(QDir(f->folder()).rmdir(QStringLiteral("临时文件")));
    pane()->setFocus();
    QTest::keyClicks(pane(), "abc");
    // Three key clicks give three messages: one per change, none merged.
    QCOMPARE(f->messages.size(), 3);
    for (const RecordedMessage& m : std::as_const(f->messages)) {
        QCOMPARE(m.text, writeFailure);
        QCOMPARE(m.icon, MessageIcon::Information);
    }
    QCOMPARE(pane()->text(), QStringLiteral("abc"));
}

void TestScriptPane::editorOpenAndCloseWritesTwice()
{
    QTest::mouseClick(button(controls::generate), Qt::LeftButton);
    // The file is removed first so the folder is empty and rmdir can succeed.
    QVERIFY(QFile::remove(f->previewPath()));
    QVERIFY(QDir(f->folder()).rmdir(QStringLiteral("临时文件")));
    withEditor(pane(), [](EditorWindow*, ScriptPane*) {});
    // One failing write while opening, one on the return to the pane: each is told.
    QCOMPARE(f->messages.size(), 2);
    // After the failed writes, play and pause stay disabled.
    QVERIFY(!button(controls::play)->isEnabled());
    QVERIFY(!button(controls::pause)->isEnabled());
}

void TestScriptPane::editorEditsReachPaneAndFile()
{
    QTest::mouseClick(button(controls::generate), Qt::LeftButton);
    const QString generated = pane()->text();
    withEditor(pane(), [&](EditorWindow* editor, ScriptPane* box) {
        QCOMPARE(editor->windowTitle(),
                 QStringLiteral(" Morvane-脚本编辑框（双击编辑框中央停止音乐）"));
        QCOMPARE(box->text(), generated);
        box->moveCursor(QTextCursor::End);
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, "Info()");
        // Every change in the editor rewrites the preview file at once.
        QCOMPARE(fileBytes(f->previewPath()), toCodePage(generated + "\r\nInfo()"));
    });
    QCOMPARE(pane()->text(), generated + "\r\nInfo()");
    QCOMPARE(f->window().scriptText(), generated + "\r\nInfo()");
}

void TestScriptPane::editorTuneDrawAndStops()
{
    // With draw at 0 no tune plays when the editor opens; with 1 exactly one does.
    f->draw = 0;
    withEditor(pane(), [](EditorWindow*, ScriptPane*) {});
    QVERIFY(f->tunes->played.isEmpty());

    f->draw = 1;
    const int stopsBefore = f->tunes->stops;
    withEditor(pane(), [&](EditorWindow*, ScriptPane* box) {
        QCOMPARE(f->tunes->played.size(), 1);
        // "MThd" opens a standard MIDI file.
        QVERIFY(f->tunes->played[0].startsWith("MThd"));
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
        QVERIFY(!f->tunes->isPlaying());
    });
    // At least two more stops: one from the double-click inside the editor and one from closing
    // it.
    QVERIFY(f->tunes->stops >= stopsBefore + 2); // the double-click, then the closing
}

void TestScriptPane::saveAsWritesPaneText()
{
    QTest::mouseClick(button(controls::generate), Qt::LeftButton);
    pane()->moveCursor(QTextCursor::End);
    pane()->setFocus();
    QTest::keyClicks(pane(), " #");
    // Taken before Save As, to check that saving leaves the preview file as it was.
    const QByteArray preview = fileBytes(f->previewPath());
    const QString target = f->folder() + "/saved.AVS";
    f->answers << target;
    QTest::mouseClick(button(controls::saveAs), Qt::LeftButton);
    QCOMPARE(fileBytes(target), toCodePage(pane()->text()));
    QCOMPARE(f->requests.last().filter, QStringLiteral("AVS脚本文件|*.AVS"));
    QCOMPARE(f->requests.last().defaultSuffix, QStringLiteral("AVS"));
    QCOMPARE(f->requests.last().kind, FileRequest::Kind::Save);
    QCOMPARE(fileBytes(f->previewPath()), preview);
    QVERIFY(f->messages.isEmpty());

    // An empty answer cancels; the request still shows that the last target is offered again.
    f->answers << QString();
    QTest::mouseClick(button(controls::saveAs), Qt::LeftButton);
    QCOMPARE(f->requests.last().initialPath, target); // offered again next time
}

void TestScriptPane::saveAsFailureKeepsOldFile()
{
    const QString target = f->folder() + "/old.AVS";
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("Version()\r\n");
    old.close();
    // 200000 characters is far more than the 4096 bytes written before the disk fills.
    pane()->writeText(QString(200000, QLatin1Char('x')));

    {
        DiskFullAfter limit(4096); // the disk fills up half-way
        MORVANE_REQUIRE_DISK_FULL(limit);
        f->answers << target;
        QTest::mouseClick(button(controls::saveAs), Qt::LeftButton);
    }

    QCOMPARE(f->messages.size(), 1);
    QCOMPARE(f->messages[0].text, QStringLiteral("保存失败！"));
    QCOMPARE(f->messages[0].icon, MessageIcon::None);
    // The earlier content survives the failed save byte for byte.
    QCOMPARE(fileBytes(target), QByteArray("Version()\r\n"));
}

void TestScriptPane::saveAsCancelDoesNothing()
{
    // No answer is queued, and no file may appear in the folder.
    QTest::mouseClick(button(controls::saveAs), Qt::LeftButton);
    QCOMPARE(f->requests.size(), 1);
    QVERIFY(f->messages.isEmpty());
    QCOMPARE(QDir(f->folder()).entryList(QDir::Files), QStringList());
}

void TestScriptPane::textFollowsEveryKindOfEdit()
{
    // The pane keeps its own copy of the text in step with the document: after any mix of edits
    // it must read exactly what the document holds, with every break as "\r\n".
    auto* p = pane();
    // toRawText keeps U+2029 for paragraph breaks and U+2028 for Shift+Return breaks; both become
    // "\r\n" in the pane's own copy.
    const auto expected = [p] {
        QString raw = p->document()->toRawText();
        raw.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
        raw.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
        return raw;
    };
    // Includes lone "\n" and "\r", a CRLF pair, a no-break space, a line separator and a surrogate
    // pair, the cases most likely to put the copy out of step.
    const QStringList pieces = {
        QStringLiteral("crop(8,0,-8,-0)"), QStringLiteral("\n"),   QStringLiteral("a\r\nb"),
        QStringLiteral("中文（注）"),      QString(QChar(0x00A0)), QString(QChar::LineSeparator),
        QStringLiteral("\U0001F600"),      QStringLiteral("\r")};
    // A fixed seed makes the 400 steps the same on every run.
    QRandomGenerator random(20261212);
    p->writeText(QStringLiteral("LoadPlugin(\"x\")\r\n#注释\r\n"));
    for (int step = 0; step < 400; ++step) {
        QTextCursor cursor(p->document());
        // characterCount includes the final paragraph separator, so valid positions run from 0 to
        // length.
        const int length = p->document()->characterCount() - 1;
        cursor.setPosition(random.bounded(length + 1));
        switch (random.bounded(6)) {
        case 0:
        case 1:
            cursor.insertText(pieces[random.bounded(int(pieces.size()))]);
            break;
        case 2:
            // The anchor stays at the first random position, so the selection can run either way
            // or be empty.
            cursor.setPosition(random.bounded(length + 1), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        case 3:
            p->undo();
            break;
        case 4:
            // Real key events through the widget: Shift+Return inserts a line separator, Backspace
            // removes it, then an x is typed.
            p->setTextCursor(cursor);
            QTest::keyClick(p, Qt::Key_Return,
                            random.bounded(2) ? Qt::ShiftModifier : Qt::NoModifier);
            QTest::keyClick(p, Qt::Key_Backspace);
            QTest::keyClick(p, Qt::Key_X);
            break;
        default:
            // One time in eight the whole text is replaced; otherwise the last undo is redone.
            if (random.bounded(8) == 0)
                p->writeText(pieces[random.bounded(int(pieces.size()))]);
            else
                p->redo();
            break;
        }
        QCOMPARE(p->text(), expected());
        QCOMPARE(p->bytes(), toCodePage(expected()));
    }
    QCOMPARE(fileBytes(f->previewPath()), toCodePage(p->text()));
    // resyncs counts the times the pane read the document out whole; zero means every edit was
    // followed step by step.
    QCOMPARE(p->resyncs(), 0); // every change was followed, none read out whole
}

void TestScriptPane::selectLineTakesTheWholeLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    // "-" marks a line that does not exist: selectLine must return false and leave the cursor
    // alone.
    QTest::addColumn<QString>("selected"); // "-" when there is no such line

    const QString script =
        QStringLiteral("LoadPlugin(\"a\")\r\n#加载\r\n\r\ncrop(8,0,-8,-0)\r\nFlipVertical()");
    QTest::newRow("the first line") << script << 1 << "LoadPlugin(\"a\")";
    QTest::newRow("a middle line") << script << 4 << "crop(8,0,-8,-0)";
    QTest::newRow("an empty line") << script << 3 << "";
    QTest::newRow("the last line, without a line end") << script << 5 << "FlipVertical()";
    QTest::newRow("past the last line") << script << 6 << "-";
    QTest::newRow("line 0") << script << 0 << "-";
    // A final "\r\n" makes an empty third line that can still be selected.
    QTest::newRow("the empty line after a last line end") << "a\r\nb\r\n" << 3 << "";
    // Far down a long script: the pane scrolls to it.
    QString longScript;
    for (int i = 1; i <= 300; ++i)
        longScript += QStringLiteral("line%1\r\n").arg(i);
    QTest::newRow("far down") << longScript + "end" << 250 << "line250";
}

// An error names a line of the file: the pane selects that line, all of it and nothing more.
void TestScriptPane::selectLineTakesTheWholeLine()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(QString, selected);
    f->window().show();
    // The window must be exposed so the viewport and cursor rectangles have real geometry for the
    // scroll check.
    QVERIFY(QTest::qWaitForWindowExposed(&f->window()));
    auto* pane = f->find<ScriptPane>(controls::scriptPane);
    pane->writeText(text);
    // The cursor starts at 0, so a failed selection can be seen to leave it there.
    pane->moveCursor(QTextCursor::Start);
    // The preview file may not exist yet, hence the empty-when-missing read.
    const QByteArray before = fileBytesOrEmpty(f->previewPath());

    QCOMPARE(pane->selectLine(line), selected != QLatin1String("-"));
    if (selected == QLatin1String("-")) {
        QCOMPARE(pane->textCursor().position(), 0);
        return;
    }
    QCOMPARE(pane->textCursor().selectedText(), selected);
    // The selected line must be scrolled into view.
    QVERIFY(pane->viewport()->rect().contains(pane->cursorRect()));
    // Selecting is no edit: the text, the file and the buttons stay as they were.
    QCOMPARE(pane->text(), text);
    QCOMPARE(fileBytesOrEmpty(f->previewPath()), before);
}

QTEST_MAIN(TestScriptPane)
#include "tst_scriptpane.moc"
