#pragma once

#include "ui/mainwindow.h"
#include "ui/services.h"

#include <QDir>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A main window on a temporary program folder, with message boxes and file dialogs replaced by
// recorders: the real ones would block until a person answers.
struct RecordedMessage
{
    QString text;
    morvane::MessageIcon icon;
    QString title;
};

class WindowFixture
{
public:
    WindowFixture()
    {
        QDir(m_folder.path()).mkdir(QStringLiteral("临时文件"));
        services.programFolder = QDir::toNativeSeparators(m_folder.path());
        services.message = [this](const QString& text, morvane::MessageIcon icon,
                                  const QString& title) { messages.append({text, icon, title}); };
        services.chooseFile = [this](const morvane::FileRequest& request) {
            requests.append(request);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }

    morvane::MainWindow& window()
    {
        if (!m_window)
            m_window = std::make_unique<morvane::MainWindow>(services);
        return *m_window;
    }

    template <class T> T* find(const QString& name) { return window().findChild<T*>(name); }

    QString folder() const { return QDir::toNativeSeparators(m_folder.path()); }
    QString previewPath() const { return m_folder.filePath(QStringLiteral("临时文件/预览用.AVS")); }

    morvane::Services services;
    QList<RecordedMessage> messages;
    QList<morvane::FileRequest> requests;
    QStringList answers; // what the next file dialogs return; empty means cancelled

private:
    QTemporaryDir m_folder;
    std::unique_ptr<morvane::MainWindow> m_window;
};
