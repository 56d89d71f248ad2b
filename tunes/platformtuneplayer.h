#pragma once

#include "tunes/tuneplayer.h"

#include <memory>

namespace morvane {

// The player the program sounds its tunes with on this platform. Opens nothing until a tune
// plays.
std::shared_ptr<TunePlayer> platformTunePlayer();

} // namespace morvane
