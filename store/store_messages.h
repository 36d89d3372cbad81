#pragma once
// The status-line texts that more than one command of the task store shows.

#include <string>

#include "console/cp437.h"

namespace merko {

// A torn tail at the end of the task file (TaskFileExtent) is passed over: listed, loaded and
// deleted from, the file is its tasks before it.
inline const std::string kTornTailPassedOver =
    "Unvollständige Aufgabe am Dateiende übergangen !"_cp437;

}  // namespace merko
