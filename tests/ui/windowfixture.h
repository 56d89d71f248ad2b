#pragma once

#include "tunes/tuneplayer.h"
#include "ui/mainwindow.h"
#include "ui/services.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

// Drags the files from a file manager onto the widget and drops them there. Returns whether the
// drop was taken.
inline bool dropFiles(QWidget* target, const QStringList& paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A program's file as the platform names it: Windows takes only an "exe" for a player.
inline QString programFile(const QString& path)
{
#ifdef Q_OS_WIN
    return path + QStringLiteral(".exe");
#else
    return path;
#endif
}

// A stand-in program that writes each argument it gets to argsFile, so that tests can see how
// many arguments arrived and what each held (argumentsWritten reads them back). Every stand-in
// of a test writes to the same file.
inline bool writeFakeProgram(const QString& path, const QString& argsFile)
{
#ifdef Q_OS_WIN
    // A started program must be a real one here: a copy of tst_process's argument writer, which
    // finds the file in its environment, inherited from this test.
    QFile::remove(path);
    return qputenv("MORVANE_ARGUMENTS_FILE", QDir::toNativeSeparators(argsFile).toLocal8Bit()) &&
           QFile::copy(QStringLiteral(MORVANE_ARGUMENT_WRITER), path);
#else
    // Each argument followed by a line "--".
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > '" +
               argsFile.toUtf8() + "'\n");
    file.close();
    return file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
#endif
}

// A 32 x 32 icon file of one red image, as a player's extracted icon.
inline QByteArray redIcon()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(&buffer, "ICO");
    return bytes;
}

inline QStringList argumentsWritten(const QString& argsFile)
{
    QFile file(argsFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
#ifdef Q_OS_WIN
    // The argument writer's form: their count, then each argument, each ending in NUL.
    QList<QByteArray> fields = file.readAll().split('\0');
    fields.removeLast();
    if (fields.isEmpty() || fields.takeFirst().toLongLong() != fields.size())
        return {QStringLiteral("<not the argument writer's form>")};
    QStringList args;
    for (const QByteArray& field : std::as_const(fields))
        args << QString::fromUtf8(field);
#else
    QStringList args = QString::fromUtf8(file.readAll()).split(QStringLiteral("\n--\n"));
    args.removeLast();
#endif
    return args;
}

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
