#pragma once

#include "preview/inputreader.h"
#include "preview/testaids.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>

namespace morvane::preview {

class Player;

// Serves the line protocol (preview/protocol.h) on standard input and output, one answer line for
// each command line, in order. The words the main program uses are answered here; those that
// tests and benchmarks use go to TestAids.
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
    // A word's answer; none when it comes later, as an open's does.
    using Answer = std::optional<QString>;
    using Handler = Answer (CommandServer::*)(const QString& argument);
    struct Word
    {
        QLatin1String word;
        Handler handler;
    };

    void handleWaiting();
    Answer answer(const QString& line);
    Answer open(const QString& path);
    Answer play(const QString&);
    Answer pause(const QString&);
    Answer close(const QString&);
    Answer mode(const QString&);
    Answer seek(const QString& argument);
    Answer showError(const QString& argument);
    Answer origin(const QString& argument);
    Answer source(const QString& argument);
    void reloaded(bool ok, const QString& error, int line);
    void tell(QLatin1String what, int line);
    void tellLine(int line);
    void tellControl(int line);
    void opened(bool ok, const QString& error);
    void writeHeld();
    void write(const QByteArray& bytes);

    static const Word words[];

    Player& m_player;
    TestAids m_aids;
    int m_answerFd;
    QStringList m_waiting; // lines after an open still under way, handled once it has answered
    bool m_opening = false;
    QByteArray m_held;  // answered, not yet written: a frame asked for is still to be shown
    QTimer m_holdLimit; // a frame that is slow to come does not hold the answers back
    InputReader m_input;
};

// Moves standard output aside for the answers and points descriptor 1 at standard error, so
// that whatever a plug-in prints cannot be taken for an answer. Returns the answers' descriptor.
int takeStandardOutput();

} // namespace morvane::preview
