/*
 * Keeps FFMS2 indexes in a cache folder and holds the folder to a size limit. indexFileName names
 * each index by a hash of its file's path, size and modification time, so a changed file misses
 * the cache. pruneIndexFolder removes the indexes with the oldest write times first; readers
 * refresh that time on each use.
 */
#include "plugins/dgdecode/indexcache.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace morvane::plugins {

namespace {

// FNV-1a: stable across builds and runs, unlike std::hash. A clash would only make the index be
// read for the wrong file, which the reader then refuses (it checks the file itself).
uint64_t fnv1a(uint64_t hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

bool isAbsolute(const char* path)
{
    // A relative or unset variable does not count, and the next choice is tried.
    return path && path[0] == '/';
}

} // namespace

std::filesystem::path indexFolder(const char* xdgCacheHome, const char* home)
{
    if (isAbsolute(xdgCacheHome))
        return std::filesystem::path(xdgCacheHome) / "morvane" / "index";
    if (isAbsolute(home))
        return std::filesystem::path(home) / ".cache" / "morvane" / "index";
    // Empty means no cache folder, and callers then skip caching.
    return {};
}

std::string indexFileName(const FileStamp& stamp)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    hash = fnv1a(hash, stamp.path.data(), stamp.path.size() + 1); // with its end, so that the
    hash = fnv1a(hash, &stamp.size, sizeof stamp.size);           // fields cannot run together
    hash = fnv1a(hash, &stamp.modifiedNs, sizeof stamp.modifiedNs);
    char name[32];
    // A 64-bit hash is always 16 hex digits, so the name is 24 characters and fits in the 32-byte
    // buffer.
    std::snprintf(name, sizeof name, "%016llx.ffindex", static_cast<unsigned long long>(hash));
    return name;
}

void pruneIndexFolder(const std::filesystem::path& folder, const std::filesystem::path& keep,
                      std::uintmax_t limit)
{
    namespace fs = std::filesystem;
    struct Entry
    {
        fs::path path;
        fs::file_time_type used;
        std::uintmax_t size;
    };
    std::vector<Entry> entries;
    std::uintmax_t total = 0;
    std::error_code error;
    // Any error ends the scan, so a missing folder simply yields no entries.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() != ".ffindex" || !it->is_regular_file(error))
            continue;
        const std::uintmax_t size = it->file_size(error);
        const fs::file_time_type used = it->last_write_time(error);
        if (error)
            continue;
        entries.push_back({it->path(), used, size});
        total += size;
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.used < b.used; });
    // Indexes are removed oldest first until the total is within the limit. The index just written
    // is skipped, and a failed removal does not reduce the total.
    for (const Entry& entry : entries) {
        if (total <= limit)
            break;
        if (entry.path == keep)
            continue;
        if (fs::remove(entry.path, error))
            total -= entry.size;
    }
}

} // namespace morvane::plugins
