#pragma once

#include "core/scriptlines.h"

#include <QObject>
#include <QString>
#include <map>

class QTabWidget;
class QWidget;

namespace morvane {

class ScriptPane;

// From a line of the preview script, which an error in the picture window names, to the script
// pane and to the control that wrote the line: the picture window offers both, the main window
// goes there. Knows the script as last generated, to tell whether a line is still its own.
class ScriptLineLinks : public QObject
{
    Q_OBJECT

public:
    ScriptLineLinks(QTabWidget* tabs, ScriptPane* pane,
                    std::map<ScriptLineSource, QWidget*> controls, QObject* parent);

    void setGenerated(const QString& script) { m_generated = script; }
    // What the picture window says under the error, empty when the line comes from no control.
    QString originText(int line) const;
    // The main window forward, the line selected in the pane.
    void showLine(int line);
    // The main window forward, on the tab page of the control that wrote the line, which gets
    // the focus; nothing when the line is no longer the one generated.
    void showControl(int line);

private:
    void bringForward();

    QTabWidget* m_tabs;
    ScriptPane* m_pane;
    std::map<ScriptLineSource, QWidget*> m_controls;
    QString m_generated;
};

} // namespace morvane
