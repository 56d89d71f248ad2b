#pragma once

#include <stdexcept>

namespace morvane::plugins {

// What is wrong with a source, in words for the user; the caller names the function and the file.
class SourceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace morvane::plugins
