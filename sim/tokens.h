// Every token variable the eighteen modules read and every key event they
// send, in one table each: the token's name, unit as the modules read it,
// range, initial value and who writes it; the key event's name and what it
// does to its token. The simulation model owns all of them; a replay and a
// recording name them by the same numbers (host/tokens.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/tokens.h"

namespace sim {

// Who writes a token. The model reads inputs at every step and never changes
// them but through key events; it reads a state token, advances it and writes
// it back (so an outside change takes effect); it computes outputs afresh at
// every step (an outside change lasts until the next step).
enum class Role : uint8_t { input, state, output };

// How a replay blends a token between two recorded rows: along a line, along
// the shorter arc of a circle (degrees or radians), or holding the earlier
// row's value (switches, modes, selected targets).
enum class Blend : uint8_t { linear, degrees, radians, step };

struct TokenInfo {
    uint32_t id;
    const char* name;
    const char* unit;
    double min, max; // the model keeps the token inside these
    double initial;  // before the model's first step
    Role role;
    Blend blend;
};

// What a key event does to its token. A toggle turns it on when it was 0 and
// off otherwise; a lateral toggle also turns the other lateral modes off as it
// turns on; `alternate` sets 0 when it was 1 and 1 otherwise. A step adds
// `step` and holds the sum to [lowest, highest]; a wrapping step adds `step`
// and wraps the sum into [0, 360). A lever sets the event's value, read as a
// signed 32-bit number over 16383, held to [lowest, highest].
enum class Action : uint8_t { toggle, toggle_lateral, alternate, step, wrap, lever };

struct KeyEventInfo {
    uint32_t id;
    const char* name;
    Action action;
    uint32_t token;
    double step;
    double lowest, highest;
};

std::span<const TokenInfo> tokens();
std::span<const KeyEventInfo> key_events();
// nullptr for a number the table does not know.
const TokenInfo* find_token(uint32_t id);
const KeyEventInfo* find_key_event(uint32_t id);

// A lever event's value as the lever's setting: the value read as a signed
// number over LEVER_FULL, held to the row's range.
inline constexpr double LEVER_FULL = 16383.0;
double lever_setting(const KeyEventInfo& row, uint32_t value);
// A key event as a pilot reads it: its name ("heading target up"), a lever's
// with its setting ("power lever 1 = 53 %"); one the table does not know by
// its number and value.
std::string describe_key_event(uint32_t id, uint32_t value);

// The names live beside the host interface; the simulation says them as
// sim::token and sim::key.
namespace token = ::token;
namespace key = ::key;

} // namespace sim
