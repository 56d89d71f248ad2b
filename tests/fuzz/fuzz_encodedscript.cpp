// The script pane's file bytes kept in step with edits. The input is a list of edits, each
// three bytes (where, how many characters to remove, how many UTF-16 units to add: the low five
// bits) and then the added units, two bytes each, little-endian: any code unit, lone surrogates
// and breaks included. After every edit the kept bytes must be the whole text encoded afresh.
#include "core/codepage.h"
#include "core/encodedscript.h"
#include "tests/fuzz/fuzzcheck.h"
#include "tests/support/scriptbytes.h"

#include <QString>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString text;
    EncodedScript script;
    script.reset(text);
    std::size_t at = 0;
    while (at + 3 <= size) {
        // Positions reach far when the text is long: the first byte scales, the second refines.
        const qsizetype where = (qsizetype(data[at]) * 256 + data[at + 1]) % (text.size() + 1);
        const qsizetype removed = qsizetype(data[at + 2] >> 5) % (text.size() - where + 1);
        const std::size_t units = data[at + 2] & 0x1F;
        at += 3;
        QString added;
        for (std::size_t i = 0; i < units && at + 2 <= size; ++i, at += 2)
            added += QChar(char16_t(data[at] | data[at + 1] << 8));
        script.replace(text, where, removed, added);
        text.replace(where, removed, added);
        FUZZ_CHECK(script.bytes() == test::wholeScriptBytes(text));
    }
    return 0;
}
