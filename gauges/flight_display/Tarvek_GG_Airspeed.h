// Constants of the airspeed tape that its artwork shares.
#pragma once

#include "gauges/flight_display/screen.h"
#include "manifest/module_manifest.h"

namespace airspeed {

using namespace screen;

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_GG_Airspeed];
inline constexpr Size GAUGE_SIZE{MODULE.width, MODULE.height};

// Black, very dark grey behind the tape window.
inline constexpr int32_t BACKGROUND = 256;
inline constexpr Box TAPE_AREA{29, WINDOW_TOP, 56, WINDOW_ROWS};

// The tape window starts at column 30; its last column lies one pixel past
// the background's right edge.
inline constexpr Size TAPE_WINDOW{56, WINDOW_ROWS};
inline constexpr Point TAPE_POSITION{30, WINDOW_TOP};

// The speed tape: numbers every 20 knots from 700 down to 0, ticks every 10,
// a red band up to about 88 knots and a yellow band from about 430; the
// window's centre line reads the airspeed (held at 0 below 0).
inline constexpr MovingPicture TAPE{4608, TAPE_POSITION, {56, 1988}, TAPE_WINDOW, 655.0, -13.0};
inline constexpr double TAPE_TICK = 10.0;
inline constexpr double TAPE_LABEL = 20.0;
inline constexpr double TAPE_TOP_LABEL = 700.0;
inline constexpr double RED_BAND_TOP = 88.0;
inline constexpr double YELLOW_BAND_BOTTOM = 430.0;

// The fixed index pointer drawn into the tape's mask: a yellow triangle with
// a dark outline pointing right, its tip on the centre line. The markers'
// masks leave its place black, so they pass under it.
inline constexpr Box INDEX_POINTER{30, 127, 19, 32};

// The speed limit's red strip and hatched bar: the bar's lower edge on the
// centre line at the limit (value 57).
inline constexpr MovingPicture LIMIT_MARKER{5120, TAPE_POSITION, {56, 570}, TAPE_WINDOW, 112.0, 0.0};
inline constexpr double LIMIT_MARKER_OFFSET = 57.0;
inline constexpr int32_t LIMIT_BAR_TOP = 270, LIMIT_BAR_BOTTOM = 282;

// The airspeed-hold target's magenta notch, centred on the centre line at
// the target (value 56).
inline constexpr MovingPicture TARGET_MARKER{5632, TAPE_POSITION, {56, 570}, TAPE_WINDOW, 112.0, 0.0};
inline constexpr double TARGET_MARKER_OFFSET = 56.0;
inline constexpr int32_t TARGET_NOTCH_TOP = 266, TARGET_NOTCH_BOTTOM = 304;

// Readouts: airspeed (green), the speed-hold targets or OFF (magenta, one
// box), ground speed (white).
inline constexpr Point AIRSPEED_READOUT{31, 40};
inline constexpr Size AIRSPEED_BOX{56, 44};
inline constexpr Point TARGET_READOUT{31, 15};
inline constexpr Point GROUND_SPEED_READOUT{31, 376};
inline constexpr Size SMALL_BOX{56, 36};

inline constexpr BitmapResource BITMAPS[] = {
    picture(BACKGROUND, GAUGE_SIZE),
    TAPE.picture_bitmap(),
    TAPE.mask_bitmap(),
    LIMIT_MARKER.picture_bitmap(),
    LIMIT_MARKER.mask_bitmap(),
    TARGET_MARKER.picture_bitmap(),
    TARGET_MARKER.mask_bitmap(),
};

} // namespace airspeed
