#include "tests/support/previewtesting.h"

#include <QStringList>

namespace morvane::test {

// Without an argument the command goes alone, with no trailing blank.
QString ask(PreviewClient& client, QLatin1String command, const QString& argument)
{
    return client.request(argument.isEmpty() ? QString(command)
                                             : command + QLatin1Char(' ') + argument);
}

int frameOnScreen(PreviewClient& client)
{
    bool ok = false;
    // Any non-numeric answer, an empty one included, gives -2.
    const int frame = ask(client, preview::command::frame).toInt(&ok);
    return ok ? frame : -2;
}

Position position(PreviewClient& client)
{
    bool ok = false;
    // Drops the answer's first five characters and reads the rest as hexadecimal, -1 when that
    // fails.
    const int blue =
        ask(client, preview::command::pixel, QStringLiteral("0 0")).mid(5).toInt(&ok, 16);
    // A braced list is evaluated left to right, so the frame is asked before the title, after the
    // pixel.
    return {frameOnScreen(client), ask(client, preview::command::title), ok ? blue : -1,
            client.mode()};
}

AudioState audioState(PreviewClient& client)
{
    const QStringList parts = ask(client, preview::command::audio).split(QLatin1Char(' '));
    // Any other field count gives the defaults, with delivered at -1.
    if (parts.size() != 4)
        return {};
    return {parts[0].toLongLong(), parts[1].toInt(), parts[2].toInt(), parts[3]};
}

} // namespace morvane::test
