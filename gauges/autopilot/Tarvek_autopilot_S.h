// Constants of the autopilot panel that its artwork shares: the face, the ten
// buttons, the readouts in the display window and the halves of the three
// windows that lower and raise their targets.
#pragma once

#include "host/bitmap_resource.h"
#include "host/records.h"
#include "manifest/module_manifest.h"

namespace autopilot {

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_autopilot_S];

inline constexpr int32_t PANEL_FACE = 8448;

// A push button with its lamp: frame 0 unlit, frame 1 lit, both labelled.
inline constexpr Size BUTTON_SIZE{22, 13};

struct Button {
    int32_t bitmap;
    Point position;
    const char* label;
};

//                             bitmap  position    label
inline constexpr Button FD    {4352, {  9, 32}, "FD"};
inline constexpr Button AP    {4608, {  9, 56}, "AP"};
inline constexpr Button IAS   {4864, { 44, 56}, "IAS"};
inline constexpr Button HDG   {5120, { 79, 56}, "HDG"};
inline constexpr Button NAV   {5376, {113, 56}, "NAV"};
inline constexpr Button APR   {5632, {149, 56}, "APR"};
inline constexpr Button REV   {5888, {184, 56}, "REV"};
inline constexpr Button ALT   {6144, {219,  9}, "ALT"};
inline constexpr Button LVL   {6400, {219, 32}, "LVL"};
inline constexpr Button YD    {8192, {219, 56}, "YD"};

// Every button, in chain order.
inline constexpr const Button* BUTTONS[] = {&FD, &AP, &IAS, &HDG, &NAV, &APR, &REV, &ALT, &LVL, &YD};

// The readouts: amber text from the box's left edge; every box reaches
// x = 252, past the face's right edge, and the host clips it.
inline constexpr uint32_t READOUT_COLOUR = 0x006adf; // red 223, green 106, blue 0

struct TextPlace {
    Point position;
    Size box;
};

inline constexpr TextPlace IAS_WINDOW   {{ 46, 29}, {206, 24}};
inline constexpr TextPlace HDG_WINDOW   {{ 79, 29}, {173, 24}};
inline constexpr TextPlace NAV_WINDOW   {{114, 29}, {138, 24}};
inline constexpr TextPlace ALT_READOUT  {{135,  7}, {117, 24}};
inline constexpr TextPlace VSI_READOUT  {{ 46,  7}, {206, 24}};

// The dark display window behind the readouts, between the side buttons and
// above the bottom row.
inline constexpr Box DISPLAY_WINDOW{38, 4, 175, 50};

// The left part of each of the three windows lowers its target, the right
// part raises it; the face marks them under the window.
struct WindowHalves {
    Box lower, raise;
};

inline constexpr WindowHalves IAS_HALVES{{ 43, 31, 12, 16}, { 55, 31, 11, 19}};
inline constexpr WindowHalves HDG_HALVES{{ 78, 32, 12, 17}, { 91, 30, 12, 19}};
inline constexpr WindowHalves NAV_HALVES{{112, 28, 12, 18}, {125, 30, 11, 17}};
inline constexpr WindowHalves WINDOWS[] = {IAS_HALVES, HDG_HALVES, NAV_HALVES};

} // namespace autopilot
