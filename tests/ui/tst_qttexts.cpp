#include "ui/qttexts.h"
#include "ui/services.h"
#include "ui/widgets/scriptpane.h"
#include "ui/widgets/textbox.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace morvane;

namespace {

// The actions' texts without their separators.
QStringList actionTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    }
    return texts;
}

const QStringList englishEditActions = {
    QStringLiteral("&Undo"),      QStringLiteral("&Redo"),  QStringLiteral("Cu&t"),
    QStringLiteral("&Copy"),      QStringLiteral("&Paste"), QStringLiteral("Delete"),
    QStringLiteral("Select All"),
};

} // namespace

class TestQtTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void contextMenus_data();
    void contextMenus();
    void messageBoxButton();

private:
    QTemporaryDir m_folder;
};

void TestQtTexts::initTestCase()
{
    // The program folder as the build lays it out: on Windows the translation travels in it.
    QVERIFY(installChineseQtTexts(*qApp, QStringLiteral(MORVANE_PROGRAM_DIR)));
}

void TestQtTexts::contextMenus_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("edit box") << 0;
    QTest::newRow("script pane") << 1;
}

// What the user gets on a right click in an edit box or in the script pane.
void TestQtTexts::contextMenus()
{
    QFETCH(int, kind);
    TextBox box(QStringLiteral("编辑框1"));
    ScriptPane pane(QStringLiteral("编辑框2"));
    // The menu is the box's child; it goes first.
    std::unique_ptr<QMenu> menu(kind == 0 ? box.createStandardContextMenu()
                                          : pane.createStandardContextMenu());
    const QStringList texts = actionTexts(menu.get());
    QVERIFY2(texts.size() >= englishEditActions.size(), qPrintable(texts.join(u'|')));
    for (const QString& text : texts) {
        QVERIFY2(!englishEditActions.contains(text), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))),
                 qPrintable(text));
    }
    QVERIFY2(texts.contains(QStringLiteral("复制(&C)")), qPrintable(texts.join(u'|')));
    QVERIFY2(texts.contains(QStringLiteral("粘贴(&P)")), qPrintable(texts.join(u'|')));
}

// The one button of every message the program shows.
void TestQtTexts::messageBoxButton()
{
    QString buttonText;
    QTimer::singleShot(0, [&buttonText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        const QList<QAbstractButton*> buttons = box->buttons();
        QCOMPARE(buttons.size(), 1);
        buttonText = buttons.constFirst()->text();
        buttons.constFirst()->click();
    });
    desktopServices(m_folder.path()).showMessage(QStringLiteral("保存失败！"), MessageIcon::None);
    QCOMPARE(buttonText, QStringLiteral("确定"));
}

QTEST_MAIN(TestQtTexts)
#include "tst_qttexts.moc"
