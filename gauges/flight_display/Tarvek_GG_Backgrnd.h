// Constants of the display bezel that its artwork shares.
#pragma once

#include "gauges/flight_display/screen.h"
#include "manifest/module_manifest.h"

namespace gg_background {

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_GG_Backgrnd];
inline constexpr Size GAUGE_SIZE{MODULE.width, MODULE.height};

// A grey frame around the near-black screen (columns 33 to 593, rows 33 to
// 590, rounded corners) and a plate along the bottom edge below it.
inline constexpr int32_t BEZEL = 4352;
inline constexpr Box SCREEN{33, 33, 561, 558};
static_assert(SCREEN.x + SCREEN.width - 1 == 593 && SCREEN.y + SCREEN.height - 1 == 590);

inline constexpr BitmapResource BITMAPS[] = {screen::picture(BEZEL, GAUGE_SIZE)};

} // namespace gg_background
