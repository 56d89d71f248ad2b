#pragma once

// Where a file's index is kept between mounts: in the user's cache folder, never beside the
// video (whose folder may be read-only, or the user's own to keep tidy), under a name made from
// the file's path, size and modification time, so that a changed file is indexed again.

#include <cstdint>
#include <filesystem>
#include <string>

namespace morvane::plugins {

struct FileStamp
{
    std::string path; // absolute
    int64_t size = 0;
    int64_t modifiedNs = 0;
};

// $XDG_CACHE_HOME/morvane/index when that is an absolute path, else $HOME/.cache/morvane/index;
// empty when neither is known (the index is then made afresh every time).
std::filesystem::path indexFolder(const char* xdgCacheHome, const char* home);

// The index's file name in that folder.
std::string indexFileName(const FileStamp& stamp);

// What the folder may hold before the indexes used longest ago go: a long film's index is a few
// megabytes, so this keeps a few hundred of them.
inline constexpr std::uintmax_t indexFolderLimit = 512u * 1024 * 1024;

// Removes indexes (*.ffindex) from `folder`, those last used longest ago first, until the ones
// left take `limit` bytes at most; `keep`, the one just written or read, always stays. Other
// files are left alone. A file that cannot be read or removed is passed over.
void pruneIndexFolder(const std::filesystem::path& folder, const std::filesystem::path& keep,
                      std::uintmax_t limit = indexFolderLimit);

} // namespace morvane::plugins
