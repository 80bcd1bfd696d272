// Constants of the horizontal situation indicator that its artwork shares:
// the bitmaps and their sizes, the card centre that the card and every
// pointer turn about, the needle tables, the bars' and the diamond's scales,
// and where the overlay's marker boxes and the glideslope scale lie.
#pragma once

#include "host/bitmap_resource.h"
#include "host/records.h"
#include "manifest/module_manifest.h"

namespace hsi {

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_GG_HSI];

// ---- bitmaps ------------------------------------------------------------------

inline constexpr int32_t BACKGROUND = 12800;
inline constexpr int32_t CARD = 13056;
inline constexpr int32_t HEADING_BUG = 5120;
inline constexpr int32_t OVERLAY = 6400;          // frame 1 (6401) blank
inline constexpr int32_t GLIDESLOPE_SCALE = 6144; // frame 1 (6145) blank
inline constexpr int32_t ADF_POINTER = 13312;     // yellow
inline constexpr int32_t GPS_POINTER = 13568;     // yellow, the same picture
inline constexpr int32_t VOR2_POINTER = 13824;    // blue
inline constexpr int32_t COURSE_POINTER = 14080;
inline constexpr int32_t RADIO_BAR = 256;         // mask 257
inline constexpr int32_t GPS_BAR = 4608;          // mask 4609, the same pictures
inline constexpr int32_t MARKER_LAMP = 10240;     // frames: blank, O, M, I
inline constexpr int32_t GLIDESLOPE_DIAMOND = 5632;
inline constexpr int32_t WIND_ARROW = 5888;

inline constexpr Size CARD_SIZE{238, 236};
inline constexpr Size HEADING_BUG_SIZE{138, 45};
inline constexpr Size OVERLAY_SIZE{450, 328};
inline constexpr Size BLANK_FRAME_SIZE{4, 4};
inline constexpr Size GLIDESLOPE_SCALE_SIZE{26, 152};
inline constexpr Size YELLOW_POINTER_SIZE{232, 25};
inline constexpr Size BLUE_POINTER_SIZE{222, 27};
inline constexpr Size COURSE_POINTER_SIZE{146, 125};
inline constexpr Size BAR_TEXTURE_SIZE{416, 416};
inline constexpr Size BAR_MASK_SIZE{450, 328};
inline constexpr Size MARKER_LAMP_SIZE{34, 118};
inline constexpr Size GLIDESLOPE_DIAMOND_SIZE{26, 21};
inline constexpr Size WIND_ARROW_SIZE{54, 12};

// ---- the card and the pointers about its centre ---------------------------------

inline constexpr Point CARD_CENTRE{224, 179};

inline constexpr Point CARD_PIVOT{118, 117};
inline constexpr Point HEADING_BUG_PIVOT{0, 22};
inline constexpr Point YELLOW_POINTER_PIVOT{115, 12};
inline constexpr Point BLUE_POINTER_PIVOT{110, 13};
inline constexpr Point COURSE_POINTER_PIVOT{72, 62};

// One unit is about one degree, clockwise from straight up. The card's
// value is 360 - heading, so its table reaches one pixel higher than the
// pointers'.
inline constexpr NonlinearityEntry CARD_TABLE[] = {
    {225, 65, 0.0, 0.0},
    {224, 65, 359.0, 0.0},
};
// Heading bug, blue pointer and course pointer.
inline constexpr NonlinearityEntry POINTER_TABLE[] = {
    {225, 64, 0.0, 0.0},
    {224, 64, 359.0, 0.0},
};
// The yellow ADF and GPS pointers.
inline constexpr NonlinearityEntry BEARING_TABLE[] = {
    {225, 64, 0.0, 0.0},
    {224, 64, 360.0, 0.0},
};

// The card's rings, in pixels from its centre: graduations every 5 degrees
// (every 10 longer) inside the outer edge, numbers and letters on the label
// ring. The heading bug lies just outside the card.
inline constexpr double CARD_OUTER_RADIUS = 112.0;
inline constexpr double CARD_MAJOR_INNER_RADIUS = 99.0;
inline constexpr double CARD_MINOR_INNER_RADIUS = 105.0;
inline constexpr double CARD_LABEL_RADIUS = 85.0;
inline constexpr double HEADING_BUG_INNER = 115.0; // from the pivot
static_assert(CARD_OUTER_RADIUS < HEADING_BUG_INNER, "the bug lies outside the card");
static_assert(CARD_OUTER_RADIUS + 2 < CARD_PIVOT.y, "the card fits its bitmap");

// A letter or number of the card: the heading it stands at.
struct CardLabel {
    double heading;
    const char* text;
};
inline constexpr CardLabel CARD_LABELS[] = {
    {0.0, "N"},    {30.0, "3"},   {60.0, "6"},   {90.0, "E"},   {120.0, "12"}, {150.0, "15"},
    {180.0, "S"},  {210.0, "21"}, {240.0, "24"}, {270.0, "W"},  {300.0, "30"}, {330.0, "33"},
};
inline constexpr double CARD_LETTER_SIZE = 22.0; // pixels, the font's em
inline constexpr double CARD_NUMBER_SIZE = 19.0;

// ---- deviation bars --------------------------------------------------------------

// Both bars are sprites at (0, 0) whose texture centre is the card centre.
inline constexpr Point BAR_POSITION{0, 0};
// -60/127: ±127 of the receiver's deviation move the bar 60 pixels; the GPS
// deviation is held to ±3000, which moves it as far.
inline constexpr double RADIO_BAR_SCALE = -0.47244094488189;
inline constexpr double GPS_BAR_SCALE = -0.02;
inline constexpr double GPS_DEVIATION_LIMIT = 3000.0;
inline constexpr double BAR_ROTATION_SCALE = -1.0;
inline constexpr Size BAR_SIZE{64, 11};
// The masks' window: a disc about the card centre.
inline constexpr double BAR_WINDOW_DIAMETER = 138.0;
inline constexpr double FULL_SCALE_DEVIATION = 127.0;

// The course pointer's four deviation dots, pixels on either side of its arrow.
inline constexpr double COURSE_DOT_OFFSETS[] = {22.0, 50.0};

// ---- glideslope ----------------------------------------------------------------

inline constexpr Point GLIDESLOPE_SCALE_POSITION{378, 104};
inline constexpr Point GLIDESLOPE_DIAMOND_POSITION{379, 170};
inline constexpr double GLIDESLOPE_DIAMOND_SCALE = 0.5625; // pixels down per unit
// The scale's dots: half and full deflection, above and below the centre bar.
inline constexpr double GLIDESLOPE_DOT_VALUES[] = {-127.0, -63.5, 63.5, 127.0};

// ---- marker lamp and the overlay's boxes -----------------------------------------

inline constexpr Point MARKER_LAMP_POSITION{42, 120};
// The three boxes from top to bottom (outer, middle, inner marker), each
// MARKER_BOX_SIZE, MARKER_BOX_PITCH apart, the first at the lamp's position.
inline constexpr Size MARKER_BOX_SIZE{34, 36};
inline constexpr int32_t MARKER_BOX_PITCH = 41;
static_assert(2 * MARKER_BOX_PITCH + MARKER_BOX_SIZE.height <= MARKER_LAMP_SIZE.height);

// ---- wind ------------------------------------------------------------------------

inline constexpr Point WIND_ARROW_POSITION{365, 73};
inline constexpr Point WIND_ARROW_PIVOT{27, 6};
inline constexpr NonlinearityEntry WIND_TABLE[] = {
    {365, 36, 0.0, 0.0},
    {364, 36, 360.0, 0.0},
};

inline constexpr BitmapResource BITMAPS[] = {
    {BACKGROUND, MODULE.width, MODULE.height, 8},
    {CARD, CARD_SIZE.width, CARD_SIZE.height, 8},
    {HEADING_BUG, HEADING_BUG_SIZE.width, HEADING_BUG_SIZE.height, 8},
    {OVERLAY, OVERLAY_SIZE.width, OVERLAY_SIZE.height, 8},
    {OVERLAY + 1, BLANK_FRAME_SIZE.width, BLANK_FRAME_SIZE.height, 8},
    {GLIDESLOPE_SCALE, GLIDESLOPE_SCALE_SIZE.width, GLIDESLOPE_SCALE_SIZE.height, 8},
    {GLIDESLOPE_SCALE + 1, BLANK_FRAME_SIZE.width, BLANK_FRAME_SIZE.height, 8},
    {ADF_POINTER, YELLOW_POINTER_SIZE.width, YELLOW_POINTER_SIZE.height, 8},
    {GPS_POINTER, YELLOW_POINTER_SIZE.width, YELLOW_POINTER_SIZE.height, 8},
    {VOR2_POINTER, BLUE_POINTER_SIZE.width, BLUE_POINTER_SIZE.height, 8},
    {COURSE_POINTER, COURSE_POINTER_SIZE.width, COURSE_POINTER_SIZE.height, 8},
    {RADIO_BAR, BAR_TEXTURE_SIZE.width, BAR_TEXTURE_SIZE.height, 8},
    {RADIO_BAR + 1, BAR_MASK_SIZE.width, BAR_MASK_SIZE.height, 8},
    {GPS_BAR, BAR_TEXTURE_SIZE.width, BAR_TEXTURE_SIZE.height, 8},
    {GPS_BAR + 1, BAR_MASK_SIZE.width, BAR_MASK_SIZE.height, 8},
    {MARKER_LAMP, MARKER_LAMP_SIZE.width, MARKER_LAMP_SIZE.height, 8},
    {MARKER_LAMP + 1, MARKER_LAMP_SIZE.width, MARKER_LAMP_SIZE.height, 8},
    {MARKER_LAMP + 2, MARKER_LAMP_SIZE.width, MARKER_LAMP_SIZE.height, 8},
    {MARKER_LAMP + 3, MARKER_LAMP_SIZE.width, MARKER_LAMP_SIZE.height, 8},
    {GLIDESLOPE_DIAMOND, GLIDESLOPE_DIAMOND_SIZE.width, GLIDESLOPE_DIAMOND_SIZE.height, 8},
    {WIND_ARROW, WIND_ARROW_SIZE.width, WIND_ARROW_SIZE.height, 8},
};

} // namespace hsi
