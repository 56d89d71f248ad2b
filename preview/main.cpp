// morvane-preview: plays an AviSynth script's pictures in a window of its own, driven by the main
// program over standard input and output (see commandserver.h). A separate process, so that a
// plug-in crashing inside AviSynth takes down only the preview.

#include "preview/commandserver.h"
#include "preview/player.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    const int answerFd = morvane::preview::takeStandardOutput();
    // Widgets for the one dialog it shows, saving a frame (preview/frameexport.h).
    QApplication app(argc, argv);
    // The window comes and goes with each script; the process lives as long as its input.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    morvane::preview::Player player;
    morvane::preview::CommandServer server(player, answerFd);
    server.listen();
    const int code = app.exec();
    // An engine stuck inside a frame cannot be waited for, nor its library torn down under it.
    if (player.engineStuck(200)) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
