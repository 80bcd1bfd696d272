// Constants of the attitude indicator that its artwork shares.
#pragma once

#include "gauges/flight_display/screen.h"
#include "manifest/module_manifest.h"

namespace attitude {

using namespace screen;

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_GG_Attitude];
inline constexpr Size GAUGE_SIZE{MODULE.width, MODULE.height};

// Black, the horizon window very dark grey.
inline constexpr int32_t BACKGROUND = 9728;
// The horizon window: the full width, rows 83 to 367.
inline constexpr Box HORIZON_WINDOW{0, WINDOW_TOP, GAUGE_SIZE.width, WINDOW_ROWS};

// Sky over ground with the pitch ladder, turned by the bank (clockwise on
// screen for a positive bank) about its centre point and shifted along its
// own y by the pitch. Its mask, the window, is as large as the gauge.
inline constexpr int32_t HORIZON = 13056;
inline constexpr Size HORIZON_SIZE{499, 1497};
inline constexpr int32_t HORIZON_LINE_ROW = 748; // the texture's middle row
inline constexpr Point HORIZON_CENTRE{116, 223};
inline constexpr double PITCH_SCALE = 5.2;   // pixels per degree of pitch
inline constexpr double HORIZON_TURN = -1.0; // degrees per degree of bank
inline constexpr double LADDER_STEP = 10.0;  // degrees between numbered rungs
inline constexpr double LADDER_END = 90.0;
static_assert(HORIZON_LINE_ROW * 2 + 1 == HORIZON_SIZE.height);

// The flight director's magenta chevrons, shifted by its pitch command and
// turned by its bank command.
inline constexpr int32_t COMMAND_BARS = 4608;
inline constexpr Size COMMAND_BARS_SIZE{186, 345};
inline constexpr Point COMMAND_BARS_CENTRE{116, 226};
inline constexpr double COMMAND_PITCH_SCALE = -1.11111111111111;
inline constexpr double COMMAND_TURN = 1.0;

// A white triangle at the outer end of a needle that turns about the
// window's centre; the bank scale's marks sit at this table's angles.
inline constexpr int32_t BANK_POINTER = 6144;
inline constexpr Size BANK_POINTER_SIZE{127, 23};
inline constexpr Point BANK_POINTER_POSITION{116, 225};
inline constexpr Point BANK_POINTER_PIVOT{6, 11};
inline constexpr double BANK_LIMIT = 60.0;
inline constexpr NonlinearityEntry BANK_TABLE[] = {
    {18, 158, -60.0, 0.0},
    {115, 100, 0.0, 0.0},
    {214, 158, 60.0, 0.0},
};
// Marked each way from the index at 0.
inline constexpr double BANK_MARKS[] = {10.0, 20.0, 30.0, 45.0, 60.0};

// The inclinometer ball: 127 units move it 53.5 pixels.
inline constexpr int32_t BALL = 5120;
inline constexpr Size BALL_SIZE{28, 28};
inline constexpr Point BALL_POSITION{104, 373};
inline constexpr double BALL_SCALE = 0.421259842519685;

// The fixed overlay and its blank frame: bank scale and index, aircraft
// symbol, reference marks, the three-colour band and the ball's track marks.
inline constexpr int32_t OVERLAY = 6400;
// The three-colour band at the left edge: red at the top, yellow, green.
inline constexpr int32_t BAND_TOP = 264, BAND_BOTTOM = 358;

// Deviation scales (each with its blank frame) and their diamonds, one
// picture three times: ring dots at 24.5 and 53.5 pixels either side of
// where the diamond rests at no deviation.
inline constexpr int32_t LATERAL_SCALE = 9472;
inline constexpr Size LATERAL_SCALE_SIZE{152, 26};
inline constexpr Point LATERAL_SCALE_POSITION{42, 339};
inline constexpr int32_t GLIDESLOPE_SCALE = 8192;
inline constexpr Size GLIDESLOPE_SCALE_SIZE{26, 152};
inline constexpr Point GLIDESLOPE_SCALE_POSITION{203, 150};
inline constexpr double RING_DOTS[] = {24.5, 53.5};

inline constexpr Size DIAMOND_SIZE{26, 21};
inline constexpr int32_t GLIDESLOPE_DIAMOND = 10496;
inline constexpr Point GLIDESLOPE_DIAMOND_POSITION{203, 215};
inline constexpr double GLIDESLOPE_SCALE_Y = 0.5625;
inline constexpr int32_t LOCALIZER_DIAMOND = 12288;
inline constexpr Point LATERAL_DIAMOND_POSITION{106, 342}; // localizer and GPS alike
inline constexpr double LOCALIZER_SCALE = 0.523622047244094;
inline constexpr int32_t GPS_DIAMOND = 12544;
inline constexpr double GPS_SCALE = 0.0221666666666667;
inline constexpr double GPS_LIMIT = 3000.0;

// Height above the ground in feet, yellow, above the window.
inline constexpr Point HEIGHT_READOUT{87, 46};
inline constexpr Size HEIGHT_BOX{146, 36};
inline constexpr uint32_t HEIGHT_COLOUR = 0x00ecff; // 0x00BBGGRR: red 255, green 236, blue 0

// A yellow triangle pointing left at the band: at rest (0 percent) by its
// green bottom end, 92 pixels higher at 100 percent.
inline constexpr int32_t BAND_POINTER = 12800;
inline constexpr Size BAND_POINTER_SIZE{11, 18};
inline constexpr Point BAND_POINTER_POSITION{13, 350};
inline constexpr double BAND_POINTER_SCALE = -0.92;

inline constexpr BitmapResource BITMAPS[] = {
    picture(BACKGROUND, GAUGE_SIZE),
    picture(HORIZON, HORIZON_SIZE),
    picture(HORIZON + 1, GAUGE_SIZE),
    picture(COMMAND_BARS, COMMAND_BARS_SIZE),
    picture(COMMAND_BARS + 1, GAUGE_SIZE),
    picture(BANK_POINTER, BANK_POINTER_SIZE),
    picture(BALL, BALL_SIZE),
    picture(OVERLAY, GAUGE_SIZE),
    picture(OVERLAY + 1, BLANK_FRAME),
    picture(LATERAL_SCALE, LATERAL_SCALE_SIZE),
    picture(LATERAL_SCALE + 1, BLANK_FRAME),
    picture(GLIDESLOPE_SCALE, GLIDESLOPE_SCALE_SIZE),
    picture(GLIDESLOPE_SCALE + 1, BLANK_FRAME),
    picture(GLIDESLOPE_DIAMOND, DIAMOND_SIZE),
    picture(LOCALIZER_DIAMOND, DIAMOND_SIZE),
    picture(GPS_DIAMOND, DIAMOND_SIZE),
    picture(BAND_POINTER, BAND_POINTER_SIZE),
};

} // namespace attitude
