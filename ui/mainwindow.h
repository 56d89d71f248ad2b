#pragma once

#include "core/script.h"
#include "ui/aboutpage.h"
#include "ui/builtinpreview.h"
#include "ui/filepicker.h"
#include "ui/filterpage.h"
#include "ui/helppage.h"
#include "ui/mainpage.h"
#include "ui/otherpage.h"
#include "ui/services.h"
#include "ui/sidepanel.h"

#include <QByteArray>
#include <QPoint>
#include <QWidget>
#include <optional>

class QTabWidget;

namespace morvane {

class OutsidePrograms;
class ScriptLineLinks;
class SubtitleGroup;

class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(Services services, QWidget* parent = nullptr);

    // The script as the pane holds it, with "\r\n" line ends. The pane is never left behind:
    // every change runs its handler, and the editor's text is written back when it closes.
    QString scriptText() const;
    // The values generating composes the script from, read from the controls as they are now.
    ScriptSettings readForm() const;
    const Services& services() const { return m_services; }
    const SubtitleGroup& textSubtitles() const { return *m_textSubtitles; }
    const SubtitleGroup& vobSubtitle() const { return *m_vobSubtitle; }
    const OutsidePrograms& outsidePrograms() const { return *m_outsidePrograms; }
    ScriptLineLinks& scriptLineLinks() { return *m_lineLinks; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void buildTabs();
    void wireMainPage();
    void wireFilterPage();
    void wireOtherPage();
    void wireSidePanel();
    void wireScriptLineLinks();
    void makeFreeSpotsDrag();
    void attachDropTargets();
    void restoreStartState();

    void generate();
    void showGenerated(const GeneratedScript& script);
    void paneChanged();
    void openEditor();
    void saveAs();
    void calculate();
    void resetCalculator();
    void loaderChosen();
    void chooseVideo();
    void dragTo(const QPoint& globalPos);

    Services m_services;
    QTabWidget* m_tabs = nullptr;
    MainPage m_main{};
    FilterPage m_filter{};
    OtherPage m_other{};
    SidePanel m_side{};
    HelpPage m_help{};
    AboutPage m_about{};
    FilePicker m_videoPicker;
    FilePicker m_savePicker;
    SubtitleGroup* m_textSubtitles = nullptr;
    SubtitleGroup* m_vobSubtitle = nullptr;
    OutsidePrograms* m_outsidePrograms = nullptr;
    BuiltInPreview* m_preview = nullptr;
    ScriptLineLinks* m_lineLinks = nullptr;
    QByteArray m_generatedBytes; // the pane's bytes as generating wrote them
    std::optional<BuiltInPreview::Source> m_generatedSource;
    bool m_generating = false;
    QPoint m_pressedAt;
    QPoint m_dragOffset;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_sizedToFrame = false;
};

} // namespace morvane
