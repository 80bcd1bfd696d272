// Every token variable the eighteen modules read and every key event they
// send, in one table each: the token's name, unit as the modules read it,
// range, initial value and who writes it; the key event's name and what it
// does to its token. The simulation model owns all of them; a replay and a
// recording name them by the same numbers (host/tokens.h).
#pragma once

#include <array>
#include <cstddef>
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

// What a value beyond the token's range becomes: held to the nearer end, or,
// for an angle, wrapped around its circle into [min, max).
enum class Limit : uint8_t { held, circle };

struct TokenInfo {
    uint32_t id;
    const char* name;
    const char* unit;
    double min, max; // every writer keeps the token inside these (write_token)
    double initial;  // before the model's first step; an input that is no number reads as it
    Role role;
    Blend blend;
    Limit limit;
};

// The scales of the tokens counted in parts of something: the load factor in
// 1/624 g, a needle's or the ball's deflection in 1/127 of full, the speed
// limit in 1/128 kt, the parking brake and the lift reserve out of 32767.
inline constexpr double G_UNITS = 624.0;
inline constexpr double DEFLECTION_FULL = 127.0;
inline constexpr double KNOT_UNITS = 128.0;
inline constexpr double SET_FULL = 32767.0;
// The tanks whose fuel the tokens give in percent.
inline constexpr double MAIN_TANK_GAL = 75.0, CENTRE_TANK_GAL = 30.0;

// What a key event does to its token. A toggle turns it on when it was 0 and
// off otherwise; a lateral toggle also turns the other lateral modes off as it
// turns on; `alternate` sets 0 when it was 1 and 1 otherwise. A step adds
// `step` to the token (to its initial value when it is no number). A lever
// sets the event's value, read as a signed 32-bit number over 16383. Either
// is kept in the token's range as every write is: a heading or a course
// wraps, an airspeed target stops at the ends.
enum class Action : uint8_t { toggle, toggle_lateral, alternate, step, lever };

struct KeyEventInfo {
    uint32_t id;
    const char* name;
    Action action;
    uint32_t token;
    double step;
};

std::span<const TokenInfo> tokens();
std::span<const KeyEventInfo> key_events();

// A table's rows by their token's number, built with the table at compile
// time (every number below TOKEN_INDEXED, each in the table once: the build
// stops otherwise), for the lookups made at every frame.
inline constexpr uint32_t TOKEN_INDEXED = 1024;
using TokenIndex = std::array<int16_t, TOKEN_INDEXED>;
template <class Row, std::size_t N>
constexpr TokenIndex index_by_token(const Row (&rows)[N], uint32_t Row::*number) {
    TokenIndex index{};
    index.fill(-1);
    for (std::size_t i = 0; i < N; ++i) {
        const uint32_t id = rows[i].*number;
        if (id >= TOKEN_INDEXED || index[id] >= 0) throw "a token number beyond the index or twice";
        index[id] = static_cast<int16_t>(i);
    }
    return index;
}
// The row of a token in a table so indexed; nullptr where it has none.
template <class Row, std::size_t N>
constexpr const Row* row_by_token(const Row (&rows)[N], const TokenIndex& index, uint32_t id) {
    return id < TOKEN_INDEXED && index[id] >= 0 ? &rows[index[id]] : nullptr;
}
// nullptr for a number the table does not know.
const TokenInfo* find_token(uint32_t id);
const KeyEventInfo* find_key_event(uint32_t id);

// A value as its token keeps it: beyond the range held to it or wrapped into
// its circle (TokenInfo::limit); a value that is no number stays one.
double held(const TokenInfo& token, double value);

class State;
// A token as the model reads it: held to its range, and its initial value
// when it is no number. A number the table does not know reads as it is.
double read_token(const State& state, uint32_t id);
// Writes a token held to its range (a number the table does not know as it is).
void write_token(State& state, uint32_t id, double value);

// A lever event's value as the lever's setting: the value read as a signed
// number over LEVER_FULL, held to its token's range.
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
