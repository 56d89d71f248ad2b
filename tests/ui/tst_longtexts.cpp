#include "core/codepage.h"
#include "tests/support/filebytes.h"
#include "tests/support/scriptbytes.h"
#include "tests/ui/controls.h"
#include "tests/ui/windowfixture.h"
#include "ui/widgets/scriptpane.h"
#include "ui/widgets/textbox.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace morvane;
using morvane::test::fileBytes;
namespace controls = morvane::test::controls;

namespace {

// Past the 32767 characters at which a QLineEdit cuts by default.
const QString longPath = QDir::toNativeSeparators(QStringLiteral("/v/") + QString(99993, u'長') +
                                                  QStringLiteral(".avi"));

} // namespace

class TestLongTexts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void longVideoPathReachesScript_data();
    void longVideoPathReachesScript();
    void longDenoiseChainReachesScript();
    void everySingleLineBoxHoldsLongText();

private:
    template <class T> T* find(const QString& name) { return f->find<T>(name); }
    void click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
    }
    // Generates, and checks that the pane and the preview file hold the text whole.
    void generateHolding(const QString& text);

    std::unique_ptr<WindowFixture> f;
};

void TestLongTexts::init()
{
    f = std::make_unique<WindowFixture>();
    f->window().show();
    QVERIFY(QTest::qWaitForWindowActive(&f->window()));
}

void TestLongTexts::cleanup()
{
    f.reset();
}

void TestLongTexts::generateHolding(const QString& text)
{
    click(find<QPushButton>(controls::generate));
    const QString script = find<ScriptPane>(controls::scriptPane)->text();
    QVERIFY2(script.contains(text),
             qPrintable(QStringLiteral("the script holds %1 characters").arg(script.size())));
    const QByteArray written = fileBytes(f->previewPath());
    QVERIFY(written == test::wholeScriptBytes(script));
    QVERIFY(fromCodePage(written).contains(text));
}

void TestLongTexts::longVideoPathReachesScript_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("file dialog") << QStringLiteral("dialog");
    QTest::newRow("dropped") << QStringLiteral("drop");
    QTest::newRow("pasted") << QStringLiteral("paste");
}

void TestLongTexts::longVideoPathReachesScript()
{
    QFETCH(QString, how);
    auto* box = find<TextBox>(controls::videoPath);
    if (how == QStringLiteral("dialog")) {
        f->answers << longPath;
        click(find<QPushButton>(controls::chooseVideo));
    } else if (how == QStringLiteral("drop")) {
        QVERIFY(dropFiles(box, {longPath}));
    } else {
        QGuiApplication::clipboard()->setText(longPath);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(box->text().size(), longPath.size());
    QVERIFY(box->text() == longPath);
    generateHolding(QLatin1Char('"') + longPath + QLatin1Char('"'));
}

// Each press of "再添加一个" adds ".undot()" to the chain. The chain starts where 4095 presses
// leave it, at the 32767 characters where a QLineEdit cuts by default; the presses that follow
// take it past them through the button's own handling, which reads the box's text back each time.
void TestLongTexts::longDenoiseChainReachesScript()
{
    find<QTabWidget>(controls::tabs)->setCurrentIndex(1);
    click(find<QCheckBox>(controls::denoiseSwitch));
    auto* add = find<QPushButton>(controls::denoiseAdd);
    QVERIFY(add->isEnabled());
    auto* fragment = find<TextBox>(controls::denoiseFragment);
    QString chain = QStringLiteral("undot()");
    for (int i = 0; i < 4095; ++i)
        chain += QStringLiteral(".undot()");
    QCOMPARE(chain.size(), 32767);
    fragment->writeText(chain);
    for (int i = 0; i < 5; ++i) {
        click(add);
        chain += QStringLiteral(".undot()");
    }
    QCOMPARE(fragment->text().size(), chain.size());
    QVERIFY(fragment->text() == chain);
    generateHolding(chain);
}

// Every single-line box of the window, the lists' edit lines among them, takes a text far past
// QLineEdit's default limit whole.
void TestLongTexts::everySingleLineBoxHoldsLongText()
{
    const QList<QLineEdit*> boxes = f->window().findChildren<QLineEdit*>();
    for (const QString& list : {controls::frameRate, controls::calcFrameRate})
        QVERIFY(boxes.contains(find<QComboBox>(list)->lineEdit()));
    QVERIFY(boxes.contains(find<TextBox>(controls::videoPath)));
    QStringList cut;
    for (QLineEdit* box : boxes) {
        box->setText(longPath);
        if (box->text() != longPath) {
            const QWidget* named = box->objectName().isEmpty() ? box->parentWidget() : box;
            cut << QStringLiteral("%1 (%2)").arg(named->objectName()).arg(box->text().size());
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestLongTexts)
#include "tst_longtexts.moc"
