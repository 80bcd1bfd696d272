// Constants of the altimeter and its vertical-speed scale that the artwork shares.
#pragma once

#include "gauges/flight_display/screen.h"
#include "manifest/module_manifest.h"

namespace altimeter {

using namespace screen;

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_GG_Altimeter];
inline constexpr Size GAUGE_SIZE{MODULE.width, MODULE.height};

inline constexpr int32_t BACKGROUND = 9472; // black

inline constexpr Size TAPE_WINDOW{75, WINDOW_ROWS};
inline constexpr Point TAPE_POSITION{0, WINDOW_TOP};

// The altitude tape: ticks every 100 feet, numbers every 200. The callback
// shows the altitude less 20 feet, so that the window's centre line reads
// the altitude; the values are held to the range.
inline constexpr MovingPicture TAPE{256, TAPE_POSITION, {75, 18342}, TAPE_WINDOW, 70200.0, -1570.0};
inline constexpr double TAPE_CORRECTION = 20.0; // feet
inline constexpr double TAPE_TICK = 100.0;
inline constexpr double TAPE_LABEL = 200.0;
inline constexpr double TAPE_TOP_LABEL = 70600.0;
inline constexpr double TAPE_BOTTOM_LABEL = -2000.0;

// The fixed index pointer drawn into the tape's mask: a yellow triangle with
// a dark outline pointing left, its tip on the centre line. The masks drawn
// later leave its place black, so their pictures pass under it.
inline constexpr Box INDEX_POINTER{7, 127, 19, 32};
inline constexpr Box TARGET_MARKER_CUT_OUT{7, 128, 14, 30};

// Yellow line and hatching below it rising from the window's bottom as the
// height above the ground falls under about 550 feet.
inline constexpr MovingPicture GROUND_MARKER{4608, TAPE_POSITION, {75, 570}, TAPE_WINDOW, 560.0, -560.0};
inline constexpr int32_t GROUND_LINE_ROW = 287;

// The altitude-hold target's magenta notch: centred on the centre line when
// the altitude is 4 feet above the target (value 560).
inline constexpr MovingPicture TARGET_MARKER{5120, TAPE_POSITION, {21, 570}, {21, WINDOW_ROWS}, 1120.0, 0.0};
inline constexpr double TARGET_MARKER_OFFSET = 556.0;
inline constexpr int32_t TARGET_NOTCH_TOP = 266, TARGET_NOTCH_BOTTOM = 304;

// Readouts: altitude (green, both signs in one box), altitude-hold target
// or OFF (magenta, one box), barometric setting (white).
inline constexpr Point ALTITUDE_READOUT{15, 40};
inline constexpr Size ALTITUDE_BOX{121, 44};
inline constexpr Point TARGET_READOUT{47, 15};
inline constexpr Point BAROMETRIC_READOUT{47, 376};
inline constexpr Size SMALL_BOX{89, 36};

// The vertical-speed scale (and its blank frame): marks 3, 2, 1, 0, 1, 2, 3
// thousand feet a minute from the top, 0 on the picture's row 142.
inline constexpr int32_t VS_SCALE = 5632;
inline constexpr Size VS_SCALE_SIZE{33, 285};
inline constexpr Point VS_SCALE_POSITION{77, 84};
inline constexpr int32_t VS_ZERO_ROW = 142;
inline constexpr double VS_LIMIT = 3000.0; // feet per minute, either way
inline constexpr double VS_MARK_STEP = 500.0;

// The bars grow from the scale's zero line, row 226 of the gauge: white rows
// of a picture twice the window's height move into the window, 1 pixel per
// 24 feet a minute.
inline constexpr Size BAR_PICTURE{6, 250};
inline constexpr Size BAR_WINDOW{6, 125};
inline constexpr MovingPicture CLIMB_BAR{6144, {80, 103}, BAR_PICTURE, BAR_WINDOW, 0.0, VS_LIMIT};
inline constexpr MovingPicture DESCENT_BAR{8192, {80, 226}, BAR_PICTURE, BAR_WINDOW, -VS_LIMIT, 0.0};

// The vertical-speed-hold target: a magenta bar moving 0.041 pixel per foot
// a minute, up for climbs.
inline constexpr int32_t VS_TARGET_MARKER = 8704;
inline constexpr Size VS_TARGET_SIZE{19, 8};
inline constexpr Point VS_TARGET_POSITION{80, 223};
inline constexpr double VS_TARGET_SCALE = -0.041;

inline constexpr BitmapResource BITMAPS[] = {
    picture(BACKGROUND, GAUGE_SIZE),
    TAPE.picture_bitmap(),
    TAPE.mask_bitmap(),
    GROUND_MARKER.picture_bitmap(),
    GROUND_MARKER.mask_bitmap(),
    TARGET_MARKER.picture_bitmap(),
    TARGET_MARKER.mask_bitmap(),
    picture(VS_SCALE, VS_SCALE_SIZE),
    picture(VS_SCALE + 1, BLANK_FRAME),
    CLIMB_BAR.picture_bitmap(),
    CLIMB_BAR.mask_bitmap(),
    DESCENT_BAR.picture_bitmap(),
    DESCENT_BAR.mask_bitmap(),
    picture(VS_TARGET_MARKER, VS_TARGET_SIZE),
};

} // namespace altimeter
