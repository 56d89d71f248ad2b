#pragma once

#include "preview/inputreader.h"

#include <QObject>
#include <QString>
#include <QStringList>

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

    // Starts reading standard input (InputReader); the application quits when it ends, that is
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
    QString mouse(const QString& argument);
    QString windowPixel(const QString& argument) const;
    QString resize(const QString& argument);
    QString audio() const;
    QString window() const;
    void writeHeld();
    void write(const QByteArray& bytes);

    Player& m_player;
    int m_answerFd;
    QByteArray m_held; // answered, not yet written: a frame asked for is still to be shown
    InputReader m_input;
};

// Moves standard output aside for the answers and points descriptor 1 at standard error, so
// that whatever a plug-in prints cannot be taken for an answer. Returns the answers' descriptor.
int takeStandardOutput();

} // namespace morvane::preview
