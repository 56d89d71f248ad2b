/*
 * Wraps the file dialog of the services and remembers the last chosen path, so the next dialog
 * opens at it.
 */
#include "ui/filepicker.h"

#include "ui/widgets/textbox.h"

namespace morvane {

FilePicker::FilePicker(const Services& services, FileRequest request)
    : m_services(services), m_request(std::move(request))
{
}

QString FilePicker::choose()
{
    const QString path = m_services.chooseFile(m_request);
    // A cancel returns empty and keeps the earlier path as the next start.
    if (!path.isEmpty())
        m_request.initialPath = path;
    return path;
}

bool FilePicker::chooseInto(TextBox* box)
{
    const QString path = choose();
    if (path.isEmpty())
        return false;
    box->writeText(path);
    return true;
}

} // namespace morvane
