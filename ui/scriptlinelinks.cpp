/*
 * Ties lines of the generated script to the settings controls they came from: it words a line's
 * origin, selects a line in the pane, or brings up the page and focuses the control, raising the
 * window first.
 */
#include "ui/scriptlinelinks.h"

#include "ui/widgets/scriptpane.h"

#include <QTabWidget>

namespace morvane {

ScriptLineLinks::ScriptLineLinks(QTabWidget* tabs, ScriptPane* pane,
                                 std::map<ScriptLineSource, QWidget*> controls, QObject* parent)
    : QObject(parent), m_tabs(tabs), m_pane(pane), m_controls(std::move(controls))
{
}

QString ScriptLineLinks::originText(int line) const
{
    const std::optional<LineOrigin> origin = generatedLineOrigin(m_generated, m_pane->text(), line);
    if (!origin)
        return {};
    if (origin->control.isEmpty())
        return QStringLiteral("第 %1 行来自「%2」，点击这里转到该设置")
            .arg(line)
            .arg(origin->group);
    return QStringLiteral("第 %1 行来自「%2」的「%3」，点击这里转到该设置")
        .arg(line)
        .arg(origin->group, origin->control);
}

void ScriptLineLinks::showLine(int line)
{
    bringForward();
    // The pane shows its selection only while it has the focus.
    m_pane->setFocus(Qt::OtherFocusReason);
    m_pane->selectLine(line);
}

void ScriptLineLinks::showControl(int line)
{
    const std::optional<LineOrigin> origin = generatedLineOrigin(m_generated, m_pane->text(), line);
    const auto control = origin ? m_controls.find(origin->source) : m_controls.end();
    // Nothing happens for a line with no origin, a source with no entry in the map, or a null
    // control.
    if (control == m_controls.end() || !control->second)
        return;
    bringForward();
    // The page that contains the control becomes current, so a control on another tab is shown
    // before it gets the focus.
    for (int page = 0; page < m_tabs->count(); ++page) {
        if (m_tabs->widget(page)->isAncestorOf(control->second))
            m_tabs->setCurrentIndex(page);
    }
    control->second->setFocus(Qt::OtherFocusReason);
}

void ScriptLineLinks::bringForward()
{
    QWidget* window = m_pane->window();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

} // namespace morvane
