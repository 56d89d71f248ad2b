#pragma once

// A DVD project file (.d2v) as its indexer writes it: the source files, the settings that shape
// the clip, and one data line per group of pictures with where it starts and each picture's flags.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::plugins {

// What the field operation line asks of the pulldown flags.
enum class FieldOperation {
    HonourPulldown, // 0: repeated fields are shown, pictures mix where the pattern says
    ForcedFilm,     // 1: one frame a picture, at the film rate the file names
    RawFrames,      // 2: one frame a picture, flags ignored
};

// One picture's flags byte, in display order within its group.
struct PictureFlags
{
    std::uint8_t bits = 0;
    bool repeatFirstField() const { return bits & 0x01; }
    bool topFieldFirst() const { return bits & 0x02; }
    bool progressiveFrame() const { return bits & 0x40; }
    // Decodable from this group's own start, without the group before it.
    bool standsAlone() const { return bits & 0x80; }
};

// A data line: one group of pictures.
struct PictureGroup
{
    int file = 0; // into D2vProject::files
    // Where the group's sequence header starts, in that file: the pack it is in (program stream),
    // the transport packet that begins the PES packet it is in (transport stream), or its own
    // first byte (elementary stream).
    std::int64_t position = 0;
    int firstPicture = 0; // the group's first picture, counted over the whole project
    int line = 0;         // in the project file, for messages
    std::vector<PictureFlags> pictures;
};

struct D2vProject
{
    int version = 0;
    std::vector<std::string> files; // as resolved against the project's folder
    int streamType = 1;             // 0 elementary, 1 program, 2 transport
    int transportPacketSize = 188;  // 192 for a Blu-ray's or camcorder's .m2ts
    int videoPid = -1;              // the transport stream's video, when the project names it
    int mpegType = 2;
    int width = 0;
    int height = 0;
    // Clipping=left,right,top,bottom, taken off the picture's edges.
    int clipLeft = 0, clipRight = 0, clipTop = 0, clipBottom = 0;
    FieldOperation fieldOperation = FieldOperation::HonourPulldown;
    std::int64_t rateNum = 0;
    std::int64_t rateDen = 1;
    std::vector<PictureGroup> groups;
    int pictureCount = 0;
};

// Reads the project's text; `folder` is where relative source names are found (with a trailing
// separator or empty). Throws SourceError naming the fault and, for a data line, its line number.
D2vProject parseD2v(std::string_view text, const std::string& folder);

} // namespace morvane::plugins
