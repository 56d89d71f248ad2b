#pragma once

#include <QWidget>

class QTabWidget;

namespace morvane {

// A page of the main tab control whose controls are placed in the tab control's own coordinates,
// so one set of positions serves every page: its canvas is shifted back by the page's offset
// inside the tab control.
class TabPage : public QWidget
{
    Q_OBJECT

public:
    TabPage(QTabWidget* tabs, const QString& caption);

    QWidget* canvas() const { return m_canvas; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void alignCanvas();

    QTabWidget* m_tabs;
    QWidget* m_canvas;
};

} // namespace morvane
