// The file operations that the files tests run as the user nobody (tests/support/unprivileged.h):
//   writeSetting FILE SECTION KEY VALUE | saveTextFile PATH TEXT | writeTextFile PATH TEXT
#include "files/settings.h"
#include "files/textfile.h"
#include "tests/support/unprivileged.h"

namespace morvane::test {

std::optional<bool> runOperation(const QStringList& op)
{
    if (op.size() == 5 && op[0] == u"writeSetting")
        return writeSetting(op[1], op[2], op[3], op[4]);
    if (op.size() == 3 && op[0] == u"saveTextFile")
        return saveTextFile(op[1], op[2]);
    if (op.size() == 3 && op[0] == u"writeTextFile")
        return writeTextFile(op[1], op[2]);
    return std::nullopt;
}

} // namespace morvane::test
