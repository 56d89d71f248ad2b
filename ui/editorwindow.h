#pragma once

#include <QDialog>
#include <QString>

namespace morvane {

class ScriptPane;
class TunePlayer;
struct Services;

// The large modal editor opened by a double-click on the script pane. It edits its own copy of the
// script: every change rewrites the preview file, and the pane takes the text back once the editor
// has closed. Half of the openings start a tune.
class EditorWindow : public QDialog
{
    Q_OBJECT

public:
    EditorWindow(const Services& services, QString scriptText, QWidget* parent);

    // The edited script, with "\r\n" line ends.
    QString text() const;

protected:
    void done(int result) override;

private:
    void boxChanged();

    const Services& m_services;
    ScriptPane* m_box;
};

} // namespace morvane
