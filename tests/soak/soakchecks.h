#pragma once

#include <QList>
#include <QStringList>

namespace morvane::soak {

class SoakProgram;

// What must hold after every action of the monkey. Each check gives what it found wrong; an empty
// list is a pass.
class SoakChecks
{
public:
    explicit SoakChecks(SoakProgram& program);

    QStringList afterAction(bool generated);
    // A sanitizer report in this process or a preview process it started. With halt_on_error a
    // report also ends its process, but one in the preview process would pass unseen until the
    // whole suite had run, and then without the action that caused it.
    QStringList sanitizerReports();

private:
    QStringList paneBytes();
    QStringList previewFile(bool generated);
    QStringList settingsFile();
    QStringList openWindows();

    SoakProgram& m_program;
    QList<qint64> m_processes; // this one and every preview process seen so far
    QStringList m_logPrefixes;
};

} // namespace morvane::soak
