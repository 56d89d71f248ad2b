#include "ui/previewfile.h"

#include "files/programfolder.h"
#include "files/textfile.h"

namespace morvane {

void writePreviewOrTell(const Services& services, const QString& text, MessageIcon icon)
{
    if (!writeTextFile(paths::previewScript(services.programFolder), text))
        services.showMessage(
            QStringLiteral(
                "生产AVS成功，但写出失败，检查 临时文件 这个文件夹是否存在，并可写入数据"),
            icon);
}

} // namespace morvane
