#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>

namespace morvane::preview {

class Player;

// Serves the line protocol (preview/protocol.h) on standard input and output, one answer line for
// each command line.
class CommandServer : public QObject
{
    Q_OBJECT

public:
    // Answers go to `answerFd`, a descriptor of the original standard output.
    CommandServer(Player& player, int answerFd);
    ~CommandServer() override;

    // Reads standard input on a thread of its own and hands the lines to the main thread, those
    // that arrived together in one go; the application quits when standard input ends, that is
    // when the main program closed it or died.
    void listen();

    // Answers `lines`, which arrived together, in order.
    void handle(const QStringList& lines);

private:
    QString answer(const QString& command, const QString& argument);
    QString pixel(const QString& argument) const;
    QString move(const QString& command, const QString& argument);
    QString showError(const QString& argument);
    QString key(const QString& argument, int presses);
    QString hold(const QString& argument);
    QString audio() const;
    QString window() const;
    void write(const QByteArray& bytes);

    Player& m_player;
    int m_answerFd;
    std::thread m_reader;
    std::atomic<bool> m_inputEnded = false;
};

// Moves standard output aside for the answers and points descriptor 1 at standard error, so
// that whatever a plug-in prints cannot be taken for an answer. Returns the answers' descriptor.
int takeStandardOutput();

} // namespace morvane::preview
