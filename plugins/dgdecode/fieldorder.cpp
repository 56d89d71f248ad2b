#include "plugins/dgdecode/fieldorder.h"

namespace morvane::plugins {

namespace {

struct Field
{
    int picture;
    bool top;
};

// Two fields shown one after the other make a frame. Flags that break the alternation (two top
// fields in a row) still give a frame: the first field's picture, whole.
FrameFields frameOf(const Field& first, const Field& second)
{
    if (first.top == second.top)
        return {first.picture, first.picture};
    return first.top ? FrameFields{first.picture, second.picture}
                     : FrameFields{second.picture, first.picture};
}

std::vector<FrameFields> pulldownFrames(const D2vProject& project)
{
    std::vector<FrameFields> frames;
    frames.reserve(static_cast<size_t>(project.pictureCount) * 5 / 4 + 1);
    bool pending = false;
    Field waiting{0, false};
    const auto show = [&](const Field& field) {
        if (pending)
            frames.push_back(frameOf(waiting, field));
        else
            waiting = field;
        pending = !pending;
    };
    for (const PictureGroup& group : project.groups) {
        int picture = group.firstPicture;
        for (const PictureFlags flags : group.pictures) {
            const bool topFirst = flags.topFieldFirst();
            show({picture, topFirst});
            show({picture, !topFirst});
            if (flags.repeatFirstField())
                show({picture, topFirst});
            ++picture;
        }
    }
    if (pending) // a last field alone: its picture
        frames.push_back({waiting.picture, waiting.picture});
    return frames;
}

} // namespace

std::vector<FrameFields> framesOf(const D2vProject& project)
{
    if (project.fieldOperation == FieldOperation::HonourPulldown)
        return pulldownFrames(project);
    std::vector<FrameFields> frames(static_cast<size_t>(project.pictureCount));
    for (int i = 0; i < project.pictureCount; ++i)
        frames[static_cast<size_t>(i)] = {i, i};
    return frames;
}

} // namespace morvane::plugins
