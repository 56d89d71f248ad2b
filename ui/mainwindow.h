#pragma once

#include "ui/aboutpage.h"
#include "ui/filepicker.h"
#include "ui/filterpage.h"
#include "ui/helppage.h"
#include "ui/mainpage.h"
#include "ui/otherpage.h"
#include "ui/services.h"
#include "ui/sidepanel.h"

#include <QPoint>
#include <QWidget>
#include <array>
#include <memory>

class QTabWidget;

namespace morvane {

// The texts the window shares between its handlers from start-up to exit.
struct SharedTexts
{
    QString playerPath;
    QString mediaInfoPath;
    QString pluginHeader;
    QString frameRateArg;
    QString convertFpsArg;
    QString sourceArgs;
    QString subtitleFragment1;
    QString subtitleFragment2;
    QString subtitleFragment3;
    QString vobSubFragment;
};

class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(Services services, QWidget* parent = nullptr);

    const SharedTexts& shared() const { return m_shared; }
    // The script as the pane holds it, with "\r\n" line ends. The pane is never left behind:
    // every change runs its handler, and the editor writes its text back on return.
    QString scriptText() const;
    const Services& services() const { return m_services; }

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
    void makeFreeSpotsDrag();
    void created();

    void generate();
    void paneChanged();
    void openEditor();
    void saveAs();
    void calculate();
    void resetCalculator();
    void loaderChosen();
    void chooseVideo();
    void showPlayerIcon(const QByteArray& icoBytes);
    void dragTo(const QPoint& globalPos);

    Services m_services;
    SharedTexts m_shared;
    QTabWidget* m_tabs = nullptr;
    MainPage m_main{};
    FilterPage m_filter{};
    OtherPage m_other{};
    SidePanel m_side{};
    HelpPage m_help{};
    AboutPage m_about{};
    FilePicker m_videoPicker;
    FilePicker m_savePicker;
    std::array<std::unique_ptr<FilePicker>, 4> m_subtitlePickers;
    QPoint m_pressedAt;
    QPoint m_dragOffset;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_sizedToFrame = false;
};

} // namespace morvane
