#include "plugins/dgdecode/indexcache.h"

#include <cstdio>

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
    return path && path[0] == '/';
}

} // namespace

std::filesystem::path indexFolder(const char* xdgCacheHome, const char* home)
{
    if (isAbsolute(xdgCacheHome))
        return std::filesystem::path(xdgCacheHome) / "morvane" / "index";
    if (isAbsolute(home))
        return std::filesystem::path(home) / ".cache" / "morvane" / "index";
    return {};
}

std::string indexFileName(const FileStamp& stamp)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    hash = fnv1a(hash, stamp.path.data(), stamp.path.size() + 1); // with its end, so that the
    hash = fnv1a(hash, &stamp.size, sizeof stamp.size);           // fields cannot run together
    hash = fnv1a(hash, &stamp.modifiedNs, sizeof stamp.modifiedNs);
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.ffindex", static_cast<unsigned long long>(hash));
    return name;
}

} // namespace morvane::plugins
