#pragma once

#include <QDialog>

namespace morvane {

class ScriptPane;
class TunePlayer;
struct Services;

// The large modal editor opened by a double-click on the script pane. It edits the shared script
// text directly: every change rewrites the preview file, and half of the openings start a tune.
class EditorWindow : public QDialog
{
    Q_OBJECT

public:
    EditorWindow(const Services& services, QString& scriptText, QWidget* parent);

protected:
    void done(int result) override;

private:
    void boxChanged();

    const Services& m_services;
    QString& m_scriptText;
    ScriptPane* m_box;
};

} // namespace morvane
