// Constants of the annunciator panel that its artwork shares: the face with
// its dark field, the legends (pictures, places, words, lamp colours), the
// power mask and the lamp-test area.
#pragma once

#include "host/bitmap_resource.h"
#include "host/records.h"
#include "manifest/module_manifest.h"

namespace annunciator {

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_annunciator];

inline constexpr int32_t PANEL_FACE = 18432;

// The dark field of the lights, three columns of eight rows; the power mask's
// frame 0 covers exactly this, its frame 1 is a dark 2 x 2 patch in its corner.
inline constexpr Box FIELD{7, 6, 237, 134};
inline constexpr int32_t POWER_MASK = 30208;
inline constexpr Size MASK_CORNER{2, 2};
// The dividers of the field's cells: the columns' and the rows' edges,
// lines of one pixel between the legends.
inline constexpr int32_t COLUMN_EDGES[] = {84, 159};
inline constexpr int32_t ROW_EDGES[] = {24, 40, 56, 72, 88, 104, 120};

// A click anywhere on the field switches the lamp test.
inline constexpr Box LAMP_TEST_AREA{6, 4, 238, 134};

enum class Lamp { red, yellow, green, blue, white };

// A light: two frames of one size, frame 0 a patch of the field's colour
// (an unlit legend cannot be seen), frame 1 its words lit in its colour.
struct Legend {
    int32_t bitmap;
    Size size;
    Point position;
    const char* words;
    Lamp lamp;
};

// The digits 1 and 2 of a pair are lights of their own: each lights by its
// engine's condition, the word between them by either.
//                                    bitmap  size      position    words          lamp
inline constexpr Legend FIRE         {18688, {26, 11}, { 33,  11}, "FIRE",        Lamp::red};
inline constexpr Legend FIRE_1       { 5120, { 6, 11}, { 25,  11}, "1",           Lamp::red};
inline constexpr Legend FIRE_2       {17920, { 7, 11}, { 62,  11}, "2",           Lamp::red};
inline constexpr Legend FAILURE      {20480, {49, 10}, { 95,  11}, "FAILURE",     Lamp::red};
inline constexpr Legend FAILURE_1    {17664, { 7, 10}, { 87,  11}, "1",           Lamp::red};
inline constexpr Legend FAILURE_2    {20992, { 7, 10}, {145,  11}, "2",           Lamp::red};
inline constexpr Legend OIL_TEMP     {21248, {53, 11}, {175,  11}, "OIL TEMP",    Lamp::red};
inline constexpr Legend OIL_TEMP_1   {21504, { 7, 11}, {166,  11}, "1",           Lamp::red};
inline constexpr Legend OIL_TEMP_2   {21760, { 7, 11}, {230,  11}, "2",           Lamp::red};
inline constexpr Legend GEN          {22784, {25, 11}, { 33,  27}, "GEN",         Lamp::red};
inline constexpr Legend GEN_1        {24576, { 6, 11}, { 25,  27}, "1",           Lamp::red};
inline constexpr Legend GEN_2        {24832, { 7, 11}, { 60,  27}, "2",           Lamp::red};
inline constexpr Legend ENG_OFF      {25088, {51, 10}, { 94,  27}, "ENG OFF",     Lamp::red};
inline constexpr Legend ENG_OFF_1    {25344, { 7, 10}, { 85,  27}, "1",           Lamp::red};
inline constexpr Legend ENG_OFF_2    {25600, { 8, 10}, {146,  27}, "2",           Lamp::red};
inline constexpr Legend OIL_PRESS    {25856, {60, 10}, {172,  27}, "OIL PRESS",   Lamp::red};
inline constexpr Legend OIL_PRESS_1  {26112, { 7, 10}, {163,  27}, "1",           Lamp::red};
inline constexpr Legend OIL_PRESS_2  {26368, { 8, 10}, {233,  27}, "2",           Lamp::red};
inline constexpr Legend FUEL_LOW     {28672, {59, 11}, { 17,  43}, "FUEL LOW",    Lamp::yellow};
inline constexpr Legend START        {28928, {38, 10}, {101,  43}, "START",       Lamp::green};
inline constexpr Legend START_1      {29184, { 6, 10}, { 92,  43}, "1",           Lamp::green};
inline constexpr Legend START_2      {29440, { 7, 10}, {140,  43}, "2",           Lamp::green};
inline constexpr Legend HYDRAULICS   {16384, {58, 11}, {173,  43}, "HYDRAUL.",    Lamp::yellow};
inline constexpr Legend STALL        {22016, {36, 10}, { 29,  59}, "STALL",       Lamp::red};
inline constexpr Legend AMPS         {26880, {34, 10}, {102,  59}, "AMPS",        Lamp::yellow};
inline constexpr Legend BEACON       {20736, {49, 11}, {177,  59}, "BEACON",      Lamp::blue};
inline constexpr Legend OVERSPEED    {26624, {70, 11}, { 10,  75}, "OVERSPEED",   Lamp::red};
inline constexpr Legend VOLTS        {22528, {38, 10}, {100,  75}, "VOLTS",       Lamp::yellow};
inline constexpr Legend STROBE       {30720, {47, 10}, {177,  75}, "STROBE",      Lamp::blue};
inline constexpr Legend PARK_BRAKE   {22272, {77, 10}, {  7,  91}, "PARK. BRAKE", Lamp::yellow};
inline constexpr Legend VACUUM       {32768, {49, 11}, { 95,  91}, "VACUUM",      Lamp::yellow};
inline constexpr Legend NAVIGATION   {33024, {69, 11}, {167,  91}, "NAVIGATION",  Lamp::blue};
inline constexpr Legend BRAKES       { 4864, {47, 10}, { 21, 107}, "BRAKES",      Lamp::yellow};
inline constexpr Legend PROP_DEICE   {30976, {71, 11}, { 85, 107}, "PROP. DEICE", Lamp::white};
inline constexpr Legend TAXI         {33280, {26, 11}, {188, 107}, "TAXI",        Lamp::blue};
inline constexpr Legend DOOR_OPEN    {29696, {69, 11}, { 10, 122}, "DOOR OPEN",   Lamp::yellow};
inline constexpr Legend PITOT        {33792, {34, 10}, {103, 122}, "PITOT",       Lamp::white};
inline constexpr Legend LANDING      {33536, {51, 11}, {175, 122}, "LANDING",     Lamp::blue};

// Every light, in chain order.
inline constexpr const Legend* LEGENDS[] = {
    &FIRE,       &FIRE_1,      &FIRE_2,      &FAILURE,    &FAILURE_1,  &FAILURE_2,  &OIL_TEMP,
    &OIL_TEMP_1, &OIL_TEMP_2,  &GEN,         &GEN_1,      &GEN_2,      &ENG_OFF,    &ENG_OFF_1,
    &ENG_OFF_2,  &OIL_PRESS,   &OIL_PRESS_1, &OIL_PRESS_2, &FUEL_LOW,  &START,      &START_1,
    &START_2,    &HYDRAULICS,  &STALL,       &AMPS,       &BEACON,     &OVERSPEED,  &VOLTS,
    &STROBE,     &PARK_BRAKE,  &VACUUM,      &NAVIGATION, &BRAKES,     &PROP_DEICE, &TAXI,
    &DOOR_OPEN,  &PITOT,       &LANDING,
};
inline constexpr std::size_t LEGEND_COUNT = std::size(LEGENDS);
static_assert(LEGEND_COUNT == 38);

// Every light lies inside the field, so that the mask hides it, and clear
// of the dividers, so that an unlit one leaves no gap in them.
constexpr bool inside_field(const Legend& legend) {
    return legend.position.x >= FIELD.x && legend.position.y >= FIELD.y &&
           legend.position.x + legend.size.width <= FIELD.x + FIELD.width &&
           legend.position.y + legend.size.height <= FIELD.y + FIELD.height;
}
constexpr bool clear_of_dividers(const Legend& legend) {
    for (int32_t x : COLUMN_EDGES)
        if (x >= legend.position.x && x < legend.position.x + legend.size.width) return false;
    for (int32_t y : ROW_EDGES)
        if (y >= legend.position.y && y < legend.position.y + legend.size.height) return false;
    return true;
}
static_assert([] {
    for (const Legend* legend : LEGENDS)
        if (!inside_field(*legend) || !clear_of_dividers(*legend)) return false;
    return true;
}());

} // namespace annunciator
