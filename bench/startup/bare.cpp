// The baseline of the start-up benchmark: a bare Qt Widgets window with a tab control and as many
// controls of each kind as Morvane's main window, showing the same Chinese texts in the same fonts.
// It quits as soon as it has painted, like Morvane with MORVANE_QUIT_WHEN_SHOWN=1.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

// Asks for the given family first and a second family as a fallback, so the Chinese texts still
// get a CJK font where the first is missing. The size is in pixels: 16 for the tab bar and 12 for
// the text pane.
QFont cjk(const QString& family, int pixels)
{
    QFont f;
    f.setFamilies({family, QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(pixels);
    return f;
}

// How many controls of each kind one area gets, in the field order the brace lists below follow.
// fill creates them in another order, groups first.
struct Counts
{
    int edits, buttons, combos, groups, checks, labels;
};

void fill(QWidget* page, const Counts& c, const QStringList& texts)
{
    int n = 0;
    // Hands out the texts in turn and starts over after the last. With the 22 texts in main, the
    // 23rd control gets the first text again. texts must not be empty.
    auto next = [&] { return texts.at(n++ % texts.size()); };
    // Places controls on a grid of six columns: index 13 is column 1, row 2, so it lands at (83,
    // 92), 70 by 23 pixels.
    auto at = [](QWidget* w, int i) {
        w->setGeometry(8 + (i % 6) * 75, 40 + (i / 6) * 26, 70, 23);
    };
    // One index runs across all kinds of control, so each control takes the next free cell and
    // none lands on another.
    int i = 0;
    for (int k = 0; k < c.groups; ++k)
        at(new QGroupBox(next(), page), i++);
    for (int k = 0; k < c.edits; ++k)
        at(new QLineEdit(next(), page), i++);
    for (int k = 0; k < c.buttons; ++k)
        at(new QPushButton(next(), page), i++);
    for (int k = 0; k < c.combos; ++k) {
        auto* combo = new QComboBox(page);
        combo->addItems({next(), next(), next()});
        at(combo, i++);
    }
    for (int k = 0; k < c.checks; ++k)
        at(new QCheckBox(next(), page), i++);
    for (int k = 0; k < c.labels; ++k)
        at(new QLabel(next(), page), i++);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList texts = {
        QStringLiteral("挂载方式"),     QStringLiteral("帧率"),
        QStringLiteral("颜色环境"),     QStringLiteral("裁剪(数字必须为偶数)"),
        QStringLiteral("调整宽高比"),   QStringLiteral("添加字幕（srt、ssa、ass、等）"),
        QStringLiteral("字幕1"),        QStringLiteral("视频"),
        QStringLiteral("查视频信息"),   QStringLiteral("锐化滤镜"),
        QStringLiteral("降噪滤镜"),     QStringLiteral("再添加一个"),
        QStringLiteral("综合滤镜"),     QStringLiteral("段落截取-计算器"),
        QStringLiteral("输入开始时间"), QStringLiteral("小时"),
        QStringLiteral("分钟"),         QStringLiteral("秒钟"),
        QStringLiteral("总秒数"),       QStringLiteral("所取帧数"),
        QStringLiteral("清空所有计算"), QStringLiteral("默认值：")};

    QWidget window;
    window.setFixedSize(794, 551);
    auto* tabs = new QTabWidget(&window);
    tabs->setGeometry(0, 0, 480, 555);
    QFont header = cjk(QStringLiteral("方正启体简体"), 16);
    tabs->tabBar()->setFont(header);
    // The first page asks for 13 edits, 6 buttons, 3 combos, 7 groups, 4 checks and 4 labels. That
    // makes 37 controls, in grid rows 0 to 6.
    const Counts pages[] = {{13, 6, 3, 7, 4, 4},
                            {13, 1, 0, 3, 4, 2},
                            {18, 2, 1, 5, 2, 21},
                            {1, 0, 0, 0, 0, 4},
                            {1, 2, 0, 0, 0, 4}};
    const char* captions[] = {" 主要 ", " 滤镜 ", " 其他 ", " 帮助 ", " 关于 "};
    for (int p = 0; p < 5; ++p) {
        auto* page = new QWidget;
        fill(page, pages[p], texts);
        tabs->addTab(page, QString::fromUtf8(captions[p]));
    }
    auto* side = new QWidget(&window);
    side->setGeometry(482, 0, 312, 551);
    // The side area gets 7 buttons, 2 groups and 2 labels. The text pane is made after them, so it
    // stacks above those it overlaps.
    fill(side, {0, 7, 0, 2, 0, 2}, texts);
    auto* pane = new QPlainTextEdit(side);
    pane->setGeometry(3, 22, 300, 410);
    pane->setFont(cjk(QStringLiteral("宋体"), 12));

    window.show();
    // Quits on the window's paint through a zero-delay timer, so quitting waits until the paint
    // event has been handled. Returning false lets the paint reach the window.
    struct Quit : QObject
    {
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return false;
        }
    } quit;
    window.installEventFilter(&quit);
    return app.exec();
}
