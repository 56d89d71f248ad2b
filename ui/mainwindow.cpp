/*
 * Builds the main window and ties its five tabs and side panel together. The constructor builds
 * the widgets, wires each page into groups and connections, then attaches drop targets and
 * restores start state. Later steps use objects that earlier ones create. Generating reads every
 * control into ScriptSettings, composes a script and writes it to the side panel's pane. The
 * preview keeps the generated source only while the pane's bytes still match. Presses on labels,
 * frames and canvases drag the window, and the first show resizes the client so the framed window
 * measures 800 × 580.
 */
#include "ui/mainwindow.h"

#include "core/calculator.h"
#include "core/codepage.h"
#include "core/script.h"
#include "files/programfolder.h"
#include "files/restore.h"
#include "files/textfile.h"
#include "ui/builtinpreview.h"
#include "ui/editorwindow.h"
#include "ui/form.h"
#include "ui/optiongroups.h"
#include "ui/outsideprograms.h"
#include "ui/pageswitch.h"
#include "ui/previewfile.h"
#include "ui/programicon.h"
#include "ui/scriptlinelinks.h"
#include "ui/widgets/droptarget.h"
#include "ui/widgets/frameratebox.h"
#include "ui/widgets/scriptpane.h"
#include "ui/widgets/tabpage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

namespace morvane {
namespace {

// A fixed dialog frame of 3 pixels and a caption of 26 pixels around the client area.
constexpr QSize outerSize{800, 580};
// 794 = 800 − 2 × 3 and 551 = 580 − 26 − 3. showEvent later replaces this guess with the frame the
// window manager really draws.
constexpr QSize clientSize{794, 551};

FileRequest openRequest(const QString& filter)
{
    FileRequest request;
    request.filter = filter;
    return request;
}

FileRequest saveRequest()
{
    FileRequest request;
    request.kind = FileRequest::Kind::Save;
    request.filter = QStringLiteral("AVS脚本文件|*.AVS");
    request.defaultSuffix = QStringLiteral("AVS");
    return request;
}

} // namespace

// The pickers are given m_services, already moved in because it is declared before them, not the
// moved-from parameter. Order matters below: wireSidePanel creates m_preview and
// m_outsidePrograms, which wireScriptLineLinks and restoreStartState use, and makeFreeSpotsDrag
// only sees widgets that already exist.
MainWindow::MainWindow(Services services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_videoPicker(m_services, openRequest({})),
      m_savePicker(m_services, saveRequest())
{
    buildWindow();
    buildTabs();
    m_side = buildSidePanel(this);
    wireMainPage();
    wireFilterPage();
    wireOtherPage();
    wireSidePanel();
    wireScriptLineLinks();
    makeFreeSpotsDrag();
    attachDropTargets();
    restoreStartState();
}

void MainWindow::buildWindow()
{
    setObjectName(QStringLiteral("窗口"));
    setWindowTitle(QStringLiteral("   Morvane3.0  -- 用 C++ 与 Qt 6 写成"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(clientSize);
    setWindowIcon(programIcon());
    // Centres the outer size, not the client size, so the whole framed window ends up centred.
    // showEvent repeats this once the real frame is known.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() -
             QPoint(outerSize.width(), outerSize.height()) / 2);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void MainWindow::buildTabs()
{
    m_tabs = form::place(new QTabWidget(this), QStringLiteral("高级选择夹1"), 0, 0, 480, 555);
    m_tabs->tabBar()->setFont(form::font(QStringLiteral("方正启体简体"), 16));
    m_main = buildMainPage((new TabPage(m_tabs, QStringLiteral(" 主要 ")))->canvas());
    m_filter = buildFilterPage((new TabPage(m_tabs, QStringLiteral(" 滤镜 ")))->canvas());
    m_other = buildOtherPage((new TabPage(m_tabs, QStringLiteral(" 其他 ")))->canvas());
    m_help = buildHelpPage((new TabPage(m_tabs, QStringLiteral(" 帮助 ")))->canvas());
    m_about = buildAboutPage((new TabPage(m_tabs, QStringLiteral(" 关于 ")))->canvas());
    // Indices 3 and 4 are the help and about tabs only because of the creation order above.
    m_tabs->setTabToolTip(3, QStringLiteral("上网查"));
    m_tabs->setTabToolTip(4, QStringLiteral("软件说明"));
    m_tabs->setCurrentIndex(0);
    new PageSwitch(m_tabs, m_help.picture, m_help.animation, m_about.description);
    // Dereferences m_services.tunes, which must be set and outlive the about page.
    wireAboutPage(m_about, *m_services.tunes, m_services);
}

void MainWindow::wireMainPage()
{
    auto& p = m_main;
    new FilterGroup(p.cropSwitch, p.cropInputs, p.cropFragment, recipes::crop(), InputMode::Integer,
                    this);
    new FilterGroup(p.resizeSwitch, p.resizeInputs, p.resizeFragment, recipes::resize(),
                    InputMode::Integer, this);
    const QString fullFilter =
        QStringLiteral("字幕文件(ssa,ass,smi,srt,lrc,sst)|*srt;*ssa;*ass;*smi;*lrc;*sst");
    const QString shortFilter = QStringLiteral("字幕文件|*srt;*ssa;*ass");
    const QString idxFilter = QStringLiteral("图像字幕文件(idx)|*idx");
    // Row 1 accepts the full list of subtitle types, rows 2 and 3 the shorter one. The [0..2]
    // indexing relies on buildSubtitles filling three rows.
    m_textSubtitles = new SubtitleGroup(
        m_services, p.textSubSwitch,
        {{p.textSubPaths[0], p.textSubPickers[0], p.textSubDrops[0], fullFilter},
         {p.textSubPaths[1], p.textSubPickers[1], p.textSubDrops[1], shortFilter},
         {p.textSubPaths[2], p.textSubPickers[2], p.textSubDrops[2], shortFilter}},
        textSubFragment, this);
    m_vobSubtitle = new SubtitleGroup(m_services, p.vobSubSwitch,
                                      {{p.vobSubPath, p.vobSubPicker, p.vobSubDrop, idxFilter}},
                                      vobSubFragment, this);

    // clang-format off
    connect(p.chooseVideo, &QPushButton::clicked,      this,        &MainWindow::chooseVideo);
    connect(p.videoDrop,   &DropTarget::fileReceived,  p.videoPath, &TextBox::writeText);
    // QComboBox::activated fires only on a user's choice, so a selection changed in code does not
    // re-enable or disable the frame rate.
    connect(p.loader,      &QComboBox::activated,      this,        &MainWindow::loaderChosen);
    // clang-format on
}

void MainWindow::wireFilterPage()
{
    auto& p = m_filter;
    new FilterGroup(p.bordersSwitch, p.bordersInputs, p.bordersFragment, recipes::borders(),
                    InputMode::Integer, this);
    new SharpenGroup(p.sharpenSwitch, p.sharpenAmount, p.sharpenFragment, this);
    new DenoiseGroup(p.denoiseSwitch, p.denoiseFragment, p.denoiseAdd, this);
    new FilterGroup(p.tweakSwitch, p.tweakInputs, p.tweakFragment, recipes::tweak(),
                    InputMode::Decimal, this);
}

void MainWindow::wireOtherPage()
{
    auto& p = m_other;
    new FilterGroup(p.levelsSwitch, p.levelsInputs, p.levelsFragment, recipes::levels(),
                    InputMode::Decimal, this);
    new FlipGroup(p.flipSwitch, p.flipFragment, this);
    // clang-format off
    connect(p.calculate, &QPushButton::clicked, this, &MainWindow::calculate);
    connect(p.reset,     &QPushButton::clicked, this, &MainWindow::resetCalculator);
    // clang-format on
}

void MainWindow::wireSidePanel()
{
    auto& p = m_side;
    // clang-format off
    connect(p.generate,   &QPushButton::clicked,       this, &MainWindow::generate);
    connect(p.scriptPane, &ScriptPane::changed,        this, &MainWindow::paneChanged);
    connect(p.scriptPane, &ScriptPane::doubleClicked,  this, &MainWindow::openEditor);
    connect(p.saveAs,     &QPushButton::clicked,       this, &MainWindow::saveAs);
    // clang-format on
    m_preview = new BuiltInPreview(m_services, p.mount, p.play, p.pause, this);
    // Besides the side panel's player controls, OutsidePrograms receives the main page's video
    // path and info button.
    m_outsidePrograms = new OutsidePrograms(m_services,
                                            {m_main.videoPath, m_main.videoInfo, p.choosePlayer,
                                             p.playerDrop, p.playerIcon, p.playExternally},
                                            this);
}

// The controls each generated line comes from, as the picture window's errors lead to them: the
// first box the user would change, or the switch where the group has no box of its own.
void MainWindow::wireScriptLineLinks()
{
    using S = ScriptLineSource;
    // QList::value(0) gives nullptr for an empty list, where operator[] would index out of range.
    m_lineLinks = new ScriptLineLinks(m_tabs, m_side.scriptPane,
                                      {{S::Source, m_main.videoPath},
                                       {S::ColourSpace, m_main.colourSpace},
                                       {S::Crop, m_main.cropInputs.value(0)},
                                       {S::Resize, m_main.resizeInputs.value(0)},
                                       {S::TextSubtitle1, m_main.textSubPaths.value(0)},
                                       {S::TextSubtitle2, m_main.textSubPaths.value(1)},
                                       {S::TextSubtitle3, m_main.textSubPaths.value(2)},
                                       {S::ImageSubtitle, m_main.vobSubPath},
                                       {S::Borders, m_filter.bordersInputs.value(0)},
                                       {S::Sharpen, m_filter.sharpenAmount},
                                       {S::Denoise, m_filter.denoiseSwitch},
                                       {S::Tweak, m_filter.tweakInputs.value(0)},
                                       {S::Trim, m_other.trimFragment},
                                       {S::Levels, m_other.levelsInputs.value(0)},
                                       {S::Flip, m_other.flipSwitch}},
                                      this);
    // The lambda captures this pointer by value, not the window. It stays valid as long as the
    // links object, a child of the window, lives.
    ScriptLineLinks* links = m_lineLinks;
    m_preview->setLineOrigin([links](int line) { return links->originText(line); });
    // clang-format off
    connect(m_preview, &BuiltInPreview::errorLineChosen,    links, &ScriptLineLinks::showLine);
    connect(m_preview, &BuiltInPreview::errorControlChosen, links, &ScriptLineLinks::showControl);
    // clang-format on
}

void MainWindow::attachDropTargets()
{
    m_main.videoDrop->attach(m_main.videoPath);
    // Assumes exactly three text subtitle rows, as buildSubtitles creates.
    for (int i = 0; i < 3; ++i)
        m_main.textSubDrops[i]->attach(m_main.textSubPaths[i]);
    m_main.vobSubDrop->attach(m_main.vobSubPath);
    // The player's drop target attaches to its frame, not to a path box.
    m_side.playerDrop->attach(m_side.playerFrame);
}

// Every start begins on the first frame rate, and with the player and MediaInfo paths the program
// folder holds.
void MainWindow::restoreStartState()
{
    m_main.frameRate->selectItemSilently(0);
    m_outsidePrograms->restore(restoreAtStartup(m_services.programFolder));
}

void MainWindow::generate()
{
    // Reads the form, composes the script, then shows it; composeScript sees the controls as they
    // are at the click.
    showGenerated(composeScript(readForm()));
}

ScriptSettings MainWindow::readForm() const
{
    ScriptSettings s;
    s.programFolder = m_services.programFolder;
    s.separator = pathSeparator();
    s.loaderIndex = m_main.loader->currentIndex();
    s.loaderText = m_main.loader->currentText();
    s.frameRateIndex = m_main.frameRate->selectedItem();
    s.frameRateText = m_main.frameRate->currentText();
    s.videoPath = m_main.videoPath->text();
    s.colourSpaceText = m_main.colourSpace->currentText();
    s.crop = m_main.cropFragment->text();
    s.resize = m_main.resizeFragment->text();
    s.subtitle1 = m_textSubtitles->fragment(0);
    s.subtitle2 = m_textSubtitles->fragment(1);
    s.subtitle3 = m_textSubtitles->fragment(2);
    s.vobSub = m_vobSubtitle->fragment(0);
    s.borders = m_filter.bordersFragment->text();
    s.sharpen = m_filter.sharpenFragment->text();
    s.denoise = m_filter.denoiseFragment->text();
    s.tweak = m_filter.tweakFragment->text();
    s.trim = m_other.trimFragment->text();
    s.levels = m_other.levelsFragment->text();
    s.flip = m_other.flipFragment->text();
    return s;
}

void MainWindow::showGenerated(const GeneratedScript& script)
{
    // The line links learn the new text before the pane changes, so anything the write triggers
    // already maps lines to controls.
    m_lineLinks->setGenerated(script.text);
    // While set, paneChanged leaves the preview's source alone; the lines below set it.
    m_generating = true;
    m_side.scriptPane->writeText(script.text); // runs the pane's own handling first
    m_generating = false;
    // Taken after the write, so these are the pane's own bytes. paneChanged compares later edits
    // against them.
    m_generatedBytes = m_side.scriptPane->bytes();
    m_generatedSource = BuiltInPreview::Source{toCodePage(script.source), script.sourceFirst};
    m_preview->setSource(m_generatedSource);
    writePreviewOrTell(m_services, m_side.scriptPane->bytes(), MessageIcon::Error);
    // The first generate enables mounting and external playing, and nothing here disables them
    // again.
    m_side.mount->setEnabled(true);
    m_side.playExternally->setEnabled(true);
}

QString MainWindow::scriptText() const
{
    return m_side.scriptPane->text();
}

// A keystroke writes the whole script: the pane keeps its bytes ready, so a megabyte script costs
// little more than the write itself.
void MainWindow::paneChanged()
{
    // Any edit disables play and pause until the script is mounted again.
    m_side.play->setEnabled(false);
    m_side.pause->setEnabled(false);
    // If the pane's bytes are back to the generated ones, for instance after typing a character
    // and deleting it, the generated source returns. Otherwise the preview gets none.
    writePreviewOrTell(m_services, m_side.scriptPane->bytes(), MessageIcon::Information);
    // The preview's copy is the pane's: what the picture window may show beside it follows, told
    // only when it changes. A generated script is small, so the comparison costs next to nothing
    // (a large script differs in size at once).
    if (!m_generating)
        m_preview->setSource(m_side.scriptPane->bytes() == m_generatedBytes ? m_generatedSource
                                                                            : std::nullopt);
}

void MainWindow::openEditor()
{
    QString text;
    {
        // The editor lives in its own block, so its text is copied out and the dialog destroyed
        // before the pane is written.
        EditorWindow editor(m_services, scriptText(), this);
        editor.exec();
        text = editor.text();
    }
    // Written back even when unchanged, so the pane's change handling runs after every editor
    // session.
    m_side.scriptPane->writeText(text);
}

void MainWindow::saveAs()
{
    const QString path = m_savePicker.choose();
    // An empty path means the user cancelled; nothing is written.
    if (path.isEmpty())
        return;
    // Saved atomically: a failure half-way leaves the user's earlier script intact.
    if (!saveTextFile(path, m_side.scriptPane->text()))
        m_services.showMessage(QStringLiteral("保存失败！"), MessageIcon::None);
}

void MainWindow::calculate()
{
    auto& p = m_other;
    // Each time list holds hours, minutes and seconds in that order, matching resetCalculator's
    // order.
    const CalculatorResults r =
        morvane::calculate({p.startTime[0]->text(), p.startTime[1]->text(), p.startTime[2]->text(),
                            p.endTime[0]->text(), p.endTime[1]->text(), p.endTime[2]->text(),
                            p.calcFrameRate->currentText()});
    p.startTotalSeconds->writeText(r.startTotalSeconds);
    p.startFrames->writeText(r.startFrames);
    p.endTotalSeconds->writeText(r.endTotalSeconds);
    p.endFrames->writeText(r.endFrames);
    // The trim fragment lands in the box readForm reads as s.trim, so the next generate uses it.
    p.trimFragment->writeText(r.trim);
}

void MainWindow::resetCalculator()
{
    auto& p = m_other;
    const CalculatorInputs in = resetInputs();
    const QString times[] = {in.startHours, in.startMinutes, in.startSeconds,
                             in.endHours,   in.endMinutes,   in.endSeconds};
    // Start boxes then end boxes, in the same order as times. The loop assumes three boxes in each
    // list.
    const QList<TextBox*> boxes = p.startTime + p.endTime;
    for (int i = 0; i < 6; ++i)
        boxes[i]->writeText(times[i]);
    for (TextBox* result : {p.startTotalSeconds, p.startFrames, p.endTotalSeconds, p.endFrames})
        result->writeText(QString());
    p.calcFrameRate->setEditText(in.frameRate);
    // Clearing the trim fragment drops trimming from the next generated script.
    p.trimFragment->writeText(QString());
}

void MainWindow::loaderChosen()
{
    // Only DirectShowSource takes a frame rate; the box keeps its selection and text meanwhile.
    m_main.frameRate->setEnabled(m_main.loader->currentText() ==
                                 QStringLiteral("DirectShowSource"));
}

void MainWindow::chooseVideo()
{
    // The info button is enabled only when chooseInto reports a choice, and stays enabled after
    // that.
    if (m_videoPicker.chooseInto(m_main.videoPath))
        m_main.videoInfo->setEnabled(true);
}

void MainWindow::makeFreeSpotsDrag()
{
    // Labels and frames count as free spots too: they take no clicks of their own.
    installEventFilter(this);
    // Scans the children once, at construction, so widgets created later do not drag. The player
    // icon is left out, while tab canvases, group boxes, other labels and tab pages are included.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->objectName() == QStringLiteral("canvas") || qobject_cast<QGroupBox*>(w) ||
            (qobject_cast<QLabel*>(w) && w != m_side.playerIcon) || qobject_cast<TabPage*>(w))
            w->installEventFilter(this);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // Records the press point and its offset from the window's corner. Only the left button starts
    // a possible drag.
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressedAt = mouse->globalPosition().toPoint();
            m_dragOffset = m_pressedAt - pos();
            m_pressed = true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_pressed)
            dragTo(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // A double-click also ends the press, so its second click cannot turn into a drag.
        m_pressed = m_dragging = false;
        break;
    default:
        break;
    }
    // The base filter does not swallow the event, so filtered labels still get their own presses
    // and double-clicks.
    return QWidget::eventFilter(watched, event);
}

void MainWindow::dragTo(const QPoint& globalPos)
{
    // A press only becomes a drag once the mouse has moved, so double-clicks on free spots (the
    // about text stops the music that way) still arrive.
    if (!m_dragging) {
        // For example, with a start distance of 10, a move from (100, 100) to (103, 104) measures
        // 7 and stays a click.
        if ((globalPos - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        // Where the platform offers a system move, it takes over. Otherwise the window follows the
        // mouse below.
        if (windowHandle() && windowHandle()->startSystemMove()) {
            m_pressed = m_dragging = false; // the window manager moves us from here on
            return;
        }
    }
    // Keeps the grabbed point under the cursor. Pressed at (500, 300) with the window at (400,
    // 250), the offset is (100, 50), so a cursor at (520, 310) moves the window to (420, 260).
    move(globalPos - m_dragOffset);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs only on the first show; later shows keep the size found then.
    if (m_sizedToFrame)
        return;
    m_sizedToFrame = true;
    // Once the window manager has put its frame around us, size the client so that the whole
    // window, frame included, is 800 x 580, and centre that.
    QTimer::singleShot(0, this, [this] {
        const QSize frame = frameGeometry().size() - geometry().size();
        // Both sides must be non-positive to give up: with no frame known, the client keeps its
        // 794 × 551 guess.
        if (frame.width() <= 0 && frame.height() <= 0)
            return;
        // For example, a frame that adds 16 × 39 gives a client of 784 × 541.
        setFixedSize(outerSize - frame);
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() -
                 QPoint(outerSize.width(), outerSize.height()) / 2);
    });
}

} // namespace morvane
