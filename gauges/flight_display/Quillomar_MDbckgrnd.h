// Constants of the display background plate that its artwork shares.
#pragma once

#include "gauges/flight_display/screen.h"
#include "manifest/module_manifest.h"

namespace md_background {

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Quillomar_MDbckgrnd];
inline constexpr Size GAUGE_SIZE{MODULE.width, MODULE.height};

// A flat, very dark grey plate with rounded corners, black outside them.
inline constexpr int32_t PLATE = 4352;
inline constexpr double CORNER_RADIUS = 18.0;

inline constexpr BitmapResource BITMAPS[] = {screen::picture(PLATE, GAUGE_SIZE)};

} // namespace md_background
