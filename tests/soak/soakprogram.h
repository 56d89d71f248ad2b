#pragma once

#include "tests/soak/dice.h"
#include "ui/mainwindow.h"
#include "ui/services.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace morvane::soak {

// The program as the monkey meets it: a main window on a program folder of its own, with every
// desktop service answered from the dice (file dialogs answered or cancelled, message boxes
// noted), a stand-in MediaInfo, and a pool of files to choose and drop: existing, missing, with
// blanks, quotes and Chinese in their names, folders and programs.
class SoakProgram
{
public:
    explicit SoakProgram(Dice& dice);
    ~SoakProgram();

    MainWindow& window() { return *m_window; }
    // Closes the window and starts the program again on the same folder, as a user who quits
    // and comes back: the next start reads what the last one stored.
    void restart();

    QString folder() const;
    QString previewPath() const;
    const QStringList& files() const { return m_files; }
    // What the dialogs and message boxes said since the last call, for the action's log line.
    QString takeNotes();
    // Whether " 生成 " ran since the last call.
    bool takeGenerated();
    // Whether the script pane has been written since the window opened: from then on the preview
    // file holds the pane's bytes.
    bool paneWritten() const { return m_paneWritten; }

private:
    void open();
    void makeFiles();
    QString answerDialog();

    Dice& m_dice;
    QTemporaryDir m_programFolder;
    QTemporaryDir m_filesFolder;
    QStringList m_files;
    Services m_services;
    std::unique_ptr<MainWindow> m_window;
    QStringList m_notes;
    bool m_generated = false;
    bool m_paneWritten = false;
};

} // namespace morvane::soak
