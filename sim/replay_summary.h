// What a replay derived from its recording, said once: the airfields and
// their elevation with where it came from, the runways and localizers found,
// the fuel at the start and the flight's phases; as text and as JSON (for the
// panel's web page).
#pragma once

#include <string>

#include "sim/replay.h"

namespace sim {

// Lines of text, each ending in a newline.
std::string describe(const Replay& replay);
// One JSON object; its "text" is describe()'s.
std::string summary_json(const Replay& replay);

} // namespace sim
