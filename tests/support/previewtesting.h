#pragma once

// Asking a preview, through PreviewClient, what it shows: the test aids of preview/protocol.h,
// read into values a test can compare.

#include "tests/support/scopedenvironment.h"
#include "ui/previewclient.h"

#include <QLatin1String>
#include <QString>

namespace morvane::test {

// The answer to one protocol word, with its argument when there is one.
QString ask(PreviewClient& client, QLatin1String command, const QString& argument = {});

// The frame on screen: -1 when none is, -2 when the answer is no number.
int frameOnScreen(PreviewClient& client);

// Where the clip stands, as the window shows it: the title's readout and the picture's frame
// number (the stand-in writes it into the top row's blue).
struct Position
{
    int frame = -2;
    QString title;
    int blue = -1;
    PreviewClient::Mode mode = PreviewClient::Mode::None;
};

Position position(PreviewClient& client);

// What the sound output has played; delivered -1 when the clip plays silently.
struct AudioState
{
    qint64 delivered = -1;
    int rate = 0;
    int channels = 0;
    QString format;
};

AudioState audioState(PreviewClient& client);

// Points the preview processes started from now on at a sound output ("memory:PATH" writes the
// PCM to that file), or at the default device when `setting` is empty, until the scope's end.
inline ScopedEnvironment soundOutput(const QString& setting)
{
    return {"MORVANE_PREVIEW_AUDIO", setting.isEmpty() ? QByteArray() : setting.toUtf8()};
}

} // namespace morvane::test
