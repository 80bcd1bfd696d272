/*
 * Turns a series of composed pictures into numbered frames and encodes, for a page that holds an
 * older frame, just what changed since. publish compares a picture with the latest frame and
 * stamps each cell with the frame that last changed it; changed_since turns the stamps into
 * rectangles, and live_message packs those into one binary message. Published frames are shared
 * and stay as they are, apart from a small locked cache of messages. publish numbers and compares
 * against the latest frame before it stores the new one, so its calls have to come one after
 * another.
 */
#include "panel/live.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "standin/png.h"

namespace standin {

std::shared_ptr<const LiveFrame> LiveStream::publish(std::vector<uint32_t> pixels, int32_t width, int32_t height,
                                                     std::string status) {
    // A message carries sides as 16-bit numbers, hence the limit. The product is taken in size_t
    // because 65535 x 65535 overflows int32_t.
    if (width < 1 || height < 1 || width > MAX_LIVE_SIDE || height > MAX_LIVE_SIDE ||
        pixels.size() != size_t(width) * size_t(height))
        throw std::invalid_argument("a live picture of " + std::to_string(width) + " x " + std::to_string(height));
    std::shared_ptr<const LiveFrame> last = latest();
    auto frame = std::make_shared<LiveFrame>();
    frame->number = last ? last->number + 1 : 1;
    frame->width = width;
    frame->height = height;
    frame->status = std::move(status);
    frame->pixels = std::move(pixels);

    const bool same_size = last && last->width == width && last->height == height;
    frame->resized = same_size ? last->resized : frame->number;
    // Every cell starts out as changed now; the comparison below gives the unchanged ones their
    // older stamp back.
    frame->changed.assign(size_t(frame->columns()) * size_t(frame->rows()), frame->number);
    // With no last frame same_size is false, so the status comparison, which would follow a null
    // pointer, is not reached.
    bool any = !same_size || last->status != frame->status;
    if (same_size) {
        // A cell is changed when any of its rows differs from the last frame's.
        for (int32_t row = 0; row < frame->rows(); ++row)
            for (int32_t column = 0; column < frame->columns(); ++column) {
                const size_t cell = size_t(row) * size_t(frame->columns()) + size_t(column);
                // The last column may be narrower: in a picture 40 wide, column 2 starts at 32 and
                // compares 8 pixels.
                const int32_t x = column * LiveFrame::CELL, cell_width = std::min(LiveFrame::CELL, width - x);
                bool differs = false;
                for (int32_t y = row * LiveFrame::CELL; !differs && y < std::min(height, (row + 1) * LiveFrame::CELL); ++y) {
                    const size_t at = size_t(y) * size_t(width) + size_t(x);
                    differs = std::memcmp(&frame->pixels[at], &last->pixels[at], size_t(cell_width) * sizeof(uint32_t)) != 0;
                }
                // A cell last changed in frame 4 still says 4 in frame 9, so a page that has frame
                // 4 or later is not sent it.
                if (!differs) frame->changed[cell] = last->changed[cell];
                any = any || differs;
            }
    }
    // The new frame is dropped and its number is used again, so the numbers of published frames
    // have no gaps.
    if (!any) return last;
    std::lock_guard lock(mutex_);
    latest_ = frame;
    return frame;
}

std::shared_ptr<const std::string> LiveFrame::message_since(uint64_t has) const {
    constexpr size_t KEPT = 4;
    {
        std::lock_guard lock(messages_mutex_);
        for (const auto& [since, message] : messages_)
            if (since == has) return message;
    }
    // Encoded outside the lock: two pages may both encode the same message
    // once, but no page waits for another's encoding.
    auto message = std::make_shared<const std::string>(live_message(*this, has));
    std::lock_guard lock(messages_mutex_);
    // The oldest entry is at the front. A page still sending a dropped message keeps it alive
    // through its own pointer.
    if (messages_.size() == KEPT) messages_.erase(messages_.begin());
    messages_.emplace_back(has, message);
    return message;
}

std::shared_ptr<const LiveFrame> LiveStream::latest() const {
    std::lock_guard lock(mutex_);
    return latest_;
}

// Runs of changed cells along each row of cells, a run that spans the same
// columns as one in the row above extending it downward.
std::vector<Box> changed_since(const LiveFrame& frame, uint64_t has) {
    // A page with no frame, or one of another size, gets everything: stamps start at 1, so each is
    // above 0.
    if (has < frame.resized) has = 0;
    std::vector<Box> done, open; // in cells; open ones may still grow downward
    for (int32_t row = 0; row < frame.rows(); ++row) {
        std::vector<Box> runs;
        for (int32_t column = 0; column < frame.columns();) {
            auto changed = [&](int32_t c) { return frame.changed[size_t(row) * size_t(frame.columns()) + size_t(c)] > has; };
            if (!changed(column)) {
                ++column;
                continue;
            }
            int32_t end = column;
            while (end < frame.columns() && changed(end)) ++end;
            runs.push_back({column, row, end - column, 1});
            column = end;
        }
        std::vector<Box> still_open;
        for (Box& box : open) {
            auto below = std::find_if(runs.begin(), runs.end(),
                                      [&](const Box& run) { return run.x == box.x && run.width == box.width; });
            if (below == runs.end()) {
                done.push_back(box);
                continue;
            }
            ++box.height;
            still_open.push_back(box);
            // Taken out so that the run is not also opened as a new box below.
            runs.erase(below);
        }
        still_open.insert(still_open.end(), runs.begin(), runs.end());
        open = std::move(still_open);
    }
    done.insert(done.end(), open.begin(), open.end());
    // From cells to pixels, cut at the picture's edges.
    for (Box& box : done) {
        const int32_t x = box.x * LiveFrame::CELL, y = box.y * LiveFrame::CELL;
        // In a picture of 40 x 20, the cell box {2, 0, 1, 2} becomes {32, 0, 8, 20}.
        box = {x, y, std::min(box.width * LiveFrame::CELL, frame.width - x),
               std::min(box.height * LiveFrame::CELL, frame.height - y)};
    }
    return done;
}

namespace {

// Low byte first: 0x1234 is written as 34 12. Bits above the 16th are dropped.
void put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

std::string live_message(const LiveFrame& frame, uint64_t has) {
    std::vector<Box> tiles = changed_since(frame, has);
    // The tiles stacked in one picture, each at its left edge: one PNG to
    // decode a message. Scattered cells that would stack into more than
    // twice the picture come as the whole picture instead.
    int32_t atlas_width = 0;
    int64_t atlas_height = 0;
    for (const Box& box : tiles) {
        atlas_width = std::max(atlas_width, box.width);
        atlas_height += box.height;
    }
    // For a picture of 160 x 160, one full row of cells and 30 single ones stack to 160 x 496 =
    // 79360 pixels, more than 2 x 25600, so the whole picture is sent.
    if (tiles.size() > 0xFFFF || int64_t{atlas_width} * atlas_height > 2 * int64_t{frame.width} * frame.height ||
        atlas_height > MAX_LIVE_SIDE) {
        tiles = {{0, 0, frame.width, frame.height}};
        atlas_width = frame.width;
        atlas_height = frame.height;
    }
    const std::string status = frame.status.substr(0, 0xFFFF);
    std::string out;
    out += static_cast<char>(1);
    out += static_cast<char>(has < frame.resized ? 1 : 0);
    put16(out, static_cast<uint32_t>(frame.width));
    put16(out, static_cast<uint32_t>(frame.height));
    put32(out, static_cast<uint32_t>(frame.number));
    put16(out, static_cast<uint32_t>(tiles.size()));
    put16(out, static_cast<uint32_t>(status.size()));
    out += status;
    for (const Box& box : tiles) {
        put16(out, static_cast<uint32_t>(box.x));
        put16(out, static_cast<uint32_t>(box.y));
        put16(out, static_cast<uint32_t>(box.width));
        put16(out, static_cast<uint32_t>(box.height));
    }
    // Nothing but the status has changed for this page; a PNG length of 0 ends the message.
    if (tiles.empty()) {
        put32(out, 0);
        return out;
    }
    std::vector<uint32_t> atlas(size_t(atlas_width) * size_t(atlas_height), 0xFF000000);
    // Runs on from tile to tile, so each tile starts right under the one before, in the order of
    // the rectangles listed above.
    size_t row = 0;
    for (const Box& box : tiles)
        for (int32_t y = 0; y < box.height; ++y, ++row)
            std::memcpy(&atlas[row * size_t(atlas_width)], &frame.pixels[size_t(box.y + y) * size_t(frame.width) + size_t(box.x)],
                        size_t(box.width) * sizeof(uint32_t));
    const std::string png = opaque_png_bytes(reinterpret_cast<const unsigned char*>(atlas.data()), atlas_width * 4,
                                             atlas_width, static_cast<int32_t>(atlas_height));
    put32(out, static_cast<uint32_t>(png.size()));
    return out + png;
}

} // namespace standin
