// The live picture that the server pushes to its pages. After each frame the
// composed picture is compared with the one before it in cells of CELL x CELL
// pixels (only where the renderer painted again), and each cell remembers the
// frame that last changed it. A page that has frame k is brought up to date
// with the cells changed since k, merged into rectangles, the tiles of one
// PNG: a needle that moves costs the few cells it crosses, a resting panel
// nothing, and a page that joins (k = 0) gets the whole picture. While frame
// k is still at hand, the tiles hold differences: each channel of a pixel
// the new value less frame k's, modulo 256, which the page adds to what it
// shows. Most are zero (a needle's edge that moved half a pixel changes a
// few pixels of its cells) and the rest small (the same edge a little
// further on), so they compress far better than the pixels. A page further
// behind gets the tiles' pixels.
//
// A message, little-endian:
//   u8 LIVE_MESSAGE_VERSION, u8 flags (LIVE_WHOLE: the tiles cover the whole
//   picture; LIVE_DIFFERENCES: the tiles hold differences), u16 width,
//   u16 height, u32 frame, u16 tiles, u16 status bytes, the status (UTF-8),
//   each tile's u16 x, u16 y, u16 width, u16 height and its place in the
//   PNG, u16 x, u16 y; then u32 bytes and the PNG (RGB; none when there are
//   no tiles) that holds the tiles, packed in rows.
// A page answers each message it has drawn with a text message; no more
// than two go undrawn, so that a page that draws slowly is sent what changed
// since the frame it has instead of a queue of frames.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "standin/host.h"

namespace panel {

// One published frame; never changed once published. Its pixels are kept
// in cells, a cell that did not change shared with the frame before.
struct LiveFrame {
    static constexpr int32_t CELL = 16;
    using Cell = std::array<uint32_t, CELL * CELL>; // ARGB32, opaque, row after row; 0 past the picture's edge

    uint64_t number = 0; // from 1
    int32_t width = 0, height = 0;
    std::vector<std::shared_ptr<const Cell>> cells; // row after row of cells
    std::vector<uint64_t> changed; // each cell: the frame that last changed it
    uint64_t resized = 0;          // the frame since which the picture has this size
    std::string status;            // the status line the page shows
    // The frames published just before this one, while they are kept.
    std::vector<std::weak_ptr<const LiveFrame>> earlier;

    // The message that brings a page holding frame `has` up to this one,
    // encoded once for every page that asks with the same frame: a page
    // that asks while another encodes it waits for that encoding.
    std::shared_ptr<const std::string> message_since(uint64_t has) const;

    // Frame `number` of the same size, while it is kept; else nullptr.
    std::shared_ptr<const LiveFrame> earlier_frame(uint64_t number) const;

    int32_t columns() const { return (width + CELL - 1) / CELL; }
    int32_t rows() const { return (height + CELL - 1) / CELL; }
    // The pixels from (x, y) to the end of their cell's row.
    const uint32_t* at(int32_t x, int32_t y) const {
        return cells[size_t(y / CELL) * size_t(columns()) + size_t(x / CELL)]->data() + (y % CELL) * CELL + x % CELL;
    }

private:
    struct Message {
        uint64_t since;
        std::once_flag encoded;
        std::shared_ptr<const std::string> bytes;
    };
    mutable std::mutex messages_mutex_;
    mutable std::vector<std::shared_ptr<Message>> messages_; // the last few asked
};

// The frames of one view and lighting, as the pages that show it see them.
class LiveStream {
public:
    // The picture after a frame (width x height pixels, row after row,
    // `stride` pixels from one row to the next), copied: a new frame when a
    // pixel or the status changed; else the latest one again. `repainted`,
    // when given, holds every pixel that may differ from the latest frame's
    // picture of the same size; the rest is not compared.
    std::shared_ptr<const LiveFrame> publish(const uint32_t* pixels, size_t stride, int32_t width, int32_t height,
                                             std::string status, const std::vector<Box>* repainted = nullptr);
    std::shared_ptr<const LiveFrame> publish(const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                                             std::string status, const std::vector<Box>* repainted = nullptr);
    std::shared_ptr<const LiveFrame> latest() const;

    // Frames kept for patches: a page at most this many frames behind.
    static constexpr size_t KEPT = 3;

private:
    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<const LiveFrame>> recent_; // the latest last
};

// The rectangles of the cells changed after frame `has` (0: every cell).
std::vector<Box> changed_since(const LiveFrame& frame, uint64_t has);

// The message that brings a page holding frame `has` up to `frame`.
std::string live_message(const LiveFrame& frame, uint64_t has);

inline constexpr uint8_t LIVE_MESSAGE_VERSION = 3;
inline constexpr uint8_t LIVE_WHOLE = 1, LIVE_DIFFERENCES = 2;

// The largest picture a message can carry, either way.
inline constexpr int32_t MAX_LIVE_SIDE = 65535;
// The width the tiles of a message are packed in (or the widest tile's).
inline constexpr int32_t PACKED_WIDTH = 512;

} // namespace panel
