/*
 * Converts between a Pose and the numeric tokens of the simulator's state, in both directions,
 * from a single table of fields and scale factors. Writing walks the whole table, while reading
 * looks up one token through an index built from it at compile time. Altitude is the one value
 * treated specially: a Pose holds it on the standard setting, and writing shifts it to the
 * altimeter setting in use.
 */
#include "sim/pose.h"

#include <array>
#include <iterator>
#include <numbers>

#include "sim/state.h"
#include "sim/tokens.h"

namespace sim {
namespace {

using namespace geo;
namespace t = token;

// A token is the field times `times` over `over`: 600 ft/min becomes 10 ft/s, and 180 degrees of
// track becomes pi. A row added here is picked up by writing, reading and lookup alike.
constexpr PoseToken POSE_TOKENS[] = {
    // token                  field                      times              over
    {t::indicated_airspeed,   &Pose::indicated_kt,       1,                 1},
    {t::altitude,             &Pose::altitude_ft,        1,                 1},  // on the standard setting
    {t::vertical_speed,       &Pose::vertical_speed_fpm, 1,                 60}, // ft/min to ft/s
    {t::height_above_ground,  &Pose::height_ft,          METRES_PER_FOOT,   1},
    {t::pitch,                &Pose::pitch_deg,          1,                 1},
    {t::bank,                 &Pose::bank_deg,           -1,                1},  // the gauges' left wing down
    {t::heading,              &Pose::heading_deg,        1,                 1},
    {t::g_load,               &Pose::load_factor,        G_UNITS,           1},
    {t::gps_ground_speed,     &Pose::ground_speed_kt,    MPS_PER_KNOT,      1},
    {t::gps_track,            &Pose::track_deg,          std::numbers::pi,  180}, // degrees to radians
};

// Each row by its token's number (the links look their fields up at every
// frame).
constexpr TokenIndex INDEX = index_by_token(POSE_TOKENS, &PoseToken::token);

} // namespace

std::span<const PoseToken> pose_tokens() { return POSE_TOKENS; }

// Null when the token has no row; otherwise a pointer into the constant table, which stays valid
// throughout.
const PoseToken* find_pose_token(uint32_t token) {
    return row_by_token(POSE_TOKENS, INDEX, token);
}

// Linear in the setting: at the standard setting the altitude comes back unchanged, and a higher
// setting reads higher.
double indicated_altitude(double pressure_altitude_ft, double setting_inhg) {
    return pressure_altitude_ft + (setting_inhg - STANDARD_SETTING_INHG) * FEET_PER_HPA * HPA_PER_INHG;
}

void write_pose(State& state, const Pose& pose, double altimeter_setting_inhg) {
    for (const PoseToken& row : POSE_TOKENS) {
        double field = pose.*row.field;
        // The shift is made in feet, before the row's scaling is applied.
        if (row.token == t::altitude) field = indicated_altitude(field, altimeter_setting_inhg);
        write_token(state, row.token, token_value(row, field));
    }
}

// Returns false and leaves the pose untouched for a token outside the table. Only the scaling is
// undone, so an altitude passed in must already be on the standard setting.
bool read_pose_token(Pose& pose, uint32_t token, double value) {
    const PoseToken* row = find_pose_token(token);
    if (row == nullptr) return false;
    pose.*row->field = field_value(*row, value);
    return true;
}

} // namespace sim
