/*
 * Writes the preview script to its fixed place in the program folder, converting text to the code
 * page first, and tells the user through the message service when writing fails.
 */
#include "ui/previewfile.h"

#include "core/codepage.h"
#include "files/programfolder.h"
#include "files/textfile.h"

namespace morvane {

void writePreviewOrTell(const Services& services, const QString& text, MessageIcon icon)
{
    writePreviewOrTell(services, toCodePage(text), icon);
}

void writePreviewOrTell(const Services& services, const QByteArray& bytes, MessageIcon icon)
{
    if (!writeFileBytes(paths::previewScript(services.programFolder), bytes))
        services.showMessage(
            QStringLiteral(
                "生产AVS成功，但写出失败，检查 临时文件 这个文件夹是否存在，并可写入数据"),
            icon);
}

} // namespace morvane
