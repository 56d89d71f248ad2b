/*
 * Adds itself to the tab control as a tab and keeps its canvas as large as the whole tab control,
 * realigning it on every resize and show of the page.
 */
#include "ui/widgets/tabpage.h"

#include "ui/widgets/colours.h"

#include <QTabWidget>

namespace morvane {

TabPage::TabPage(QTabWidget* tabs, const QString& caption)
    : QWidget(tabs), m_tabs(tabs), m_canvas(new QWidget(this))
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colours::page);
    setPalette(p);
    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_canvas->resize(tabs->size());
    tabs->addTab(this, caption);
}

void TabPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    alignCanvas();
}

void TabPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    alignCanvas();
}

void TabPage::alignCanvas()
{
    // mapTo gives the page's origin inside the tab control, say (2, 24); moving the canvas to (-2,
    // -24) lines its origin up with the tab control's.
    m_canvas->move(-mapTo(m_tabs, QPoint(0, 0)));
    m_canvas->resize(m_tabs->size());
}

} // namespace morvane
