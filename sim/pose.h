// Where the aircraft is and how it flies, and the one mapping between that
// pose and the token variables that show it. The model flies a pose, a
// replay's row and FlightGear's packet each give one; every one of them
// reaches the gauges through write_pose, and a recording of the gauges'
// tokens is read back into a pose through read_pose_token.
#pragma once

#include <cstdint>
#include <span>

#include "sim/geo.h"

namespace sim {

class State;

// In the units pilots use.
struct Pose {
    geo::LatLon position{};
    double altitude_ft = 0;        // pressure altitude on the standard setting
    double height_ft = 0;          // above the ground
    double heading_deg = 0;        // true
    double track_deg = 0;          // true, over the ground
    double indicated_kt = 0;
    double ground_speed_kt = 0;
    double vertical_speed_fpm = 0;
    double pitch_deg = 0;          // nose up
    double bank_deg = 0;           // right wing down
    double load_factor = 1;        // g
    bool on_ground = false;
};

// A token that shows a field of the pose: token = field * times / over, and
// back, field = token * over / times (so that a sign flips both ways and a
// factor is written once).
struct PoseToken {
    uint32_t token;
    double Pose::*field;
    double times, over;
};

std::span<const PoseToken> pose_tokens();
// nullptr for a token that shows no field of the pose.
const PoseToken* find_pose_token(uint32_t token);

// The pose's field in its token's unit, and a token's value in its field's.
inline double token_value(const PoseToken& row, double field) { return field * row.times / row.over; }
inline double field_value(const PoseToken& row, double token) { return token * row.over / row.times; }

// The altitude an altimeter set to `setting_inhg` shows at a pressure altitude.
double indicated_altitude(double pressure_altitude_ft, double setting_inhg);

// Writes every token of the pose, each held to its range; the altimeter's
// token shows the pose's altitude on the altimeter's setting.
void write_pose(State& state, const Pose& pose, double altimeter_setting_inhg);

// Sets the pose's field a token shows from the token's value (the altitude
// shown taken as the pressure altitude); false for a token of no field.
bool read_pose_token(Pose& pose, uint32_t token, double value);

} // namespace sim
