// A DVD project file as MPEG2Source reads it. A project that reads has its pictures numbered
// one after the other from 0, each data line's file in the list, a size and rate to make a clip
// of, and frames whose fields all name pictures it has; a fault is a SourceError, nothing else.
#include "plugins/dgdecode/d2vproject.h"
#include "plugins/dgdecode/fieldorder.h"
#include "plugins/dgdecode/sourceerror.h"
#include "tests/fuzz/fuzzcheck.h"

using namespace morvane::plugins;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    D2vProject project;
    try {
        project = parseD2v(std::string_view(reinterpret_cast<const char*>(data), size), "/d/");
    } catch (const SourceError&) {
        return 0;
    }
    FUZZ_CHECK(!project.files.empty() && !project.groups.empty());
    FUZZ_CHECK(project.width > 0 && project.height > 0 && project.rateNum > 0 &&
               project.rateDen > 0);
    FUZZ_CHECK(project.clipLeft + project.clipRight < project.width &&
               project.clipTop + project.clipBottom < project.height);
    int next = 0;
    for (const PictureGroup& group : project.groups) {
        FUZZ_CHECK(group.firstPicture == next && !group.pictures.empty());
        FUZZ_CHECK(group.file >= 0 && group.file < int(project.files.size()));
        FUZZ_CHECK(group.position >= 0);
        next += int(group.pictures.size());
    }
    FUZZ_CHECK(next == project.pictureCount);
    const std::vector<FrameFields> frames = framesOf(project);
    FUZZ_CHECK(!frames.empty());
    for (const FrameFields& frame : frames)
        FUZZ_CHECK(frame.top >= 0 && frame.top < next && frame.bottom >= 0 && frame.bottom < next);
    return 0;
}
