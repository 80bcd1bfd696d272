// What a replay derived from its recording, said once: the airfields and
// their elevation with where it came from, the runways and localizers found,
// the approaches and landings, the fuel at the start and the flight's
// timeline; as text and as JSON (for the panel's web page). And a replay's
// clock with the moments its seek bar marks, for the page's controls.
#pragma once

#include <string>
#include <vector>

#include "sim/replay.h"

namespace sim {

class Simulation;

// Hours, minutes and seconds ("2:38:40"); whole seconds as "9520".
std::string clock_text(double seconds);
std::string number_text(double value);

// Lines of text, each ending in a newline.
std::string describe(const Replay& replay);
// One JSON object; its "text" is describe()'s.
std::string summary_json(const Replay& replay);

// A moment of the recording worth finding again: an approach (named with
// its number and localizer) or a landing; seconds into the recording.
struct ReplayMark {
    double t;
    enum class Kind { approach, landing } kind;
    std::string label;
};
std::vector<ReplayMark> replay_marks(const Replay& replay);

// The replay's clock and controls as the page shows them, one JSON object:
// {"time": seconds into the recording, "length", "playing", "speed",
// "ended", "marks": [{"t", "kind", "label"}]}; "null" without a replay.
std::string replay_state_json(const Simulation& simulation);

} // namespace sim
