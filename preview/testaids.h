#pragma once

#include <QLatin1String>
#include <QString>
#include <optional>

namespace morvane::preview {

class Player;
class PreviewWindow;

// The protocol's words for tests and benchmarks (preview/protocol.h): what is on screen, and the
// keys, mouse and window moves a user makes, delivered through the window's own event handling.
// The main program never sends them.
class TestAids
{
public:
    explicit TestAids(Player& player) : m_player(player) {}

    // The answer to `word`, or none when it is not one of these.
    std::optional<QString> answer(const QString& word, const QString& argument);

private:
    using Handler = QString (TestAids::*)(const QString& argument);
    struct Word
    {
        QLatin1String word;
        Handler handler;
    };

    QString frame(const QString&);
    QString pixel(const QString& argument);
    QString stats(const QString&);
    QString audio(const QString&);
    QString window(const QString&);
    QString closeWindow(const QString&);
    QString key(const QString& argument);
    QString hold(const QString& argument);
    QString slide(const QString& argument);
    QString mouse(const QString& argument);
    QString windowPixel(const QString& argument);
    QString windowSize(const QString&);
    QString resize(const QString& argument);
    QString title(const QString&);
    QString painted(const QString&);
    QString paintedAt(const QString&);
    QString text(const QString&);
    QString reloads(const QString&);
    QString follow(const QString& argument);
    QString showing(const QString&);
    QString windowAt(const QString&);
    QString zoom(const QString&);
    QString wheel(const QString& argument);
    QString readout(const QString&);
    QString windowImage(const QString& argument);
    QString clipboard(const QString& argument);
    QString saveDialog(const QString& argument);
    QString press(const QString& keys, int presses);

    static const Word words[];

    Player& m_player;
};

} // namespace morvane::preview
