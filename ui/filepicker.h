#pragma once

#include "ui/services.h"

#include <QString>

namespace morvane {

class TextBox;

// One of the form's file dialogs: it offers the last path chosen through it as the file name.
class FilePicker
{
public:
    FilePicker(const Services& services, FileRequest request);

    // The chosen path, or the empty text when the user cancelled.
    QString choose();
    // Writes the chosen path into the box (a text change like typing); false when cancelled.
    bool chooseInto(TextBox* box);

private:
    const Services& m_services;
    FileRequest m_request;
};

} // namespace morvane
