#pragma once

#include "ui/services.h"

namespace morvane {

// Rewrites the preview script file with the text; a failure is told with the given icon, since
// the pane and the editor tell it with the information icon and generating with the error icon.
void writePreviewOrTell(const Services& services, const QString& text, MessageIcon icon);
// The same for a text already in the code page, as the script pane keeps it.
void writePreviewOrTell(const Services& services, const QByteArray& bytes, MessageIcon icon);

} // namespace morvane
