#pragma once

#include "ui/mainwindow.h"
#include "ui/services.h"
#include "ui/tuneplayer.h"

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

// Records what the windows ask of the tune player instead of making sound.
class FakeTunes : public morvane::TunePlayer
{
public:
    void play(const QByteArray& midi) override
    {
        played.append(midi);
        m_playing = true;
    }
    void stop() override
    {
        ++stops;
        m_playing = false;
    }
    bool isPlaying() const override { return m_playing; }

    QList<QByteArray> played;
    int stops = 0;

private:
    bool m_playing = false;
};

class WindowFixture
{
public:
    WindowFixture()
    {
        QDir(m_folder.path()).mkdir(QStringLiteral("临时文件"));
        services.programFolder = QDir::toNativeSeparators(m_folder.path());
        services.message = [this](const QString& text, morvane::MessageIcon icon,
                                  const QString& title) {
            messages.append({text, icon, title});
        };
        services.chooseFile = [this](const morvane::FileRequest& request) {
            requests.append(request);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        services.tunes = tunes;
        services.drawTune = [this] { return draw; };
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
    std::shared_ptr<FakeTunes> tunes = std::make_shared<FakeTunes>();
    int draw = 0; // what the editor window's draw gives

private:
    QTemporaryDir m_folder;
    std::unique_ptr<morvane::MainWindow> m_window;
};
