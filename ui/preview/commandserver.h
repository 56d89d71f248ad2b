#pragma once

#include <QObject>
#include <QString>

namespace morvane::preview {

class Player;

// The line protocol on standard input and output, one answer line for each command line:
//   open PATH  -> ok | error MESSAGE      play  -> ok | error MESSAGE
//   pause      -> ok                      mode  -> playing | paused | stopped | none
//   close      -> ok
// and, as aids for tests and benchmarks:
//   frame      -> the number of the frame on screen (-1 when nothing is open)
//   pixel X Y  -> #rrggbb of that point of the picture on screen | error MESSAGE
//   stats      -> SHOWN DUE: frames painted as playing reached them, frames that came due
//   audio      -> DELIVERED RATE CHANNELS s16|f32: sample frames the sound output consumed since
//                 the script was opened and the PCM it is given | none: the clip plays silently
class CommandServer : public QObject
{
    Q_OBJECT

public:
    // Answers go to `answerFd`, a descriptor of the original standard output.
    CommandServer(Player& player, int answerFd);

    // Reads standard input on a thread of its own and hands each line to the main thread; the
    // application quits when standard input ends, that is when the main program closed it or died.
    void listen();

    void handle(const QString& line);

private:
    QString answer(const QString& command, const QString& argument);
    QString pixel(const QString& argument) const;
    QString audio() const;
    void write(const QString& answer);

    Player& m_player;
    int m_answerFd;
};

// Moves standard output aside for the answers and points descriptor 1 at standard error, so
// that whatever a plug-in prints cannot be taken for an answer. Returns the answers' descriptor.
int takeStandardOutput();

} // namespace morvane::preview
