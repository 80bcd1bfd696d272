// The live picture that the server pushes to its pages. After each frame the
// composed picture is compared with the one before it in cells of CELL x CELL
// pixels, and each cell remembers the frame that last changed it. A page that
// has frame k is brought up to date with the cells changed since k, merged
// into rectangles, each a PNG tile: a needle that moves costs the few cells
// it crosses, a resting panel nothing, and a page that joins (k = 0) gets the
// whole picture.
//
// A message, little-endian:
//   u8 1, u8 whole (1: the tiles cover the whole picture), u16 width,
//   u16 height, u32 frame, u16 tiles, u16 status bytes, the status (UTF-8),
//   each tile's u16 x, u16 y, u16 width, u16 height, then u32 bytes and one
//   PNG (none when there are no tiles) that holds the tiles stacked in that
//   order, each against its left edge.
// A page answers each message it has drawn with a text message; no more
// than two go undrawn, so that a page that draws slowly is sent what changed
// since the frame it has instead of a queue of frames.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "standin/host.h"

namespace standin {

// One published frame; never changed once published.
struct LiveFrame {
    uint64_t number = 0; // from 1
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // ARGB32, opaque, row after row
    std::vector<uint64_t> changed; // each cell, row after row: the frame that last changed it
    uint64_t resized = 0;          // the frame since which the picture has this size
    std::string status;            // the status line the page shows

    // The message that brings a page holding frame `has` up to this one,
    // encoded once for every page that asks with the same frame.
    std::shared_ptr<const std::string> message_since(uint64_t has) const;

    int32_t columns() const { return (width + CELL - 1) / CELL; }
    int32_t rows() const { return (height + CELL - 1) / CELL; }
    static constexpr int32_t CELL = 16;

private:
    mutable std::mutex messages_mutex_;
    mutable std::vector<std::pair<uint64_t, std::shared_ptr<const std::string>>> messages_; // the last few asked
};

// The frames of one view and lighting, as the pages that show it see them.
class LiveStream {
public:
    // The picture after a frame (width x height pixels, row after row): a
    // new frame when a pixel or the status changed; else the latest one again.
    std::shared_ptr<const LiveFrame> publish(std::vector<uint32_t> pixels, int32_t width, int32_t height,
                                             std::string status);
    std::shared_ptr<const LiveFrame> latest() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const LiveFrame> latest_;
};

// The rectangles of the cells changed after frame `has` (0: every cell).
std::vector<Box> changed_since(const LiveFrame& frame, uint64_t has);

// The message that brings a page holding frame `has` up to `frame`.
std::string live_message(const LiveFrame& frame, uint64_t has);

// The largest picture a message can carry, either way.
inline constexpr int32_t MAX_LIVE_SIDE = 65535;

} // namespace standin
