/*
 * Turns pictures into numbered frames and frames into messages for pages. publish cuts a picture
 * into cells, shares the unchanged ones with the latest frame and stamps the others with the new
 * number. message_since then has live_message collect the cells stamped later than the page's
 * frame, merge them with changed_since, place them with pack and write one PNG behind a binary
 * header. Published frames are read without a lock because they no longer change; separate mutexes
 * cover the stream's recent frames and each frame's list of messages.
 */
#include "panel/live.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "standin/png.h"

namespace panel {

std::shared_ptr<const LiveFrame> LiveStream::publish(const std::vector<uint32_t>& pixels, int32_t width,
                                                     int32_t height, std::string status,
                                                     const std::vector<Box>* repainted) {
    // The signs are tested before the product, since a negative side turned into size_t would
    // become a huge number.
    if (width < 1 || height < 1 || pixels.size() != size_t(width) * size_t(height))
        throw std::invalid_argument("a live picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " in " + std::to_string(pixels.size()) + " pixels");
    return publish(pixels.data(), size_t(width), width, height, std::move(status), repainted);
}

std::shared_ptr<const LiveFrame> LiveStream::publish(const uint32_t* pixels, size_t stride, int32_t width,
                                                     int32_t height, std::string status,
                                                     const std::vector<Box>* repainted) {
    // The upper limit on the sides keeps every size and position within the message's u16 fields.
    if (pixels == nullptr || width < 1 || height < 1 || width > MAX_LIVE_SIDE || height > MAX_LIVE_SIDE ||
        stride < size_t(width))
        throw std::invalid_argument("a live picture of " + std::to_string(width) + " x " + std::to_string(height));
    constexpr int32_t CELL = LiveFrame::CELL;
    // The lock is held just for this read and for the append at the end, not for the comparison
    // between them. Publishing to one stream must therefore come from one thread at a time, while
    // other threads may call latest() meanwhile.
    std::shared_ptr<const LiveFrame> last = latest();
    auto frame = std::make_shared<LiveFrame>();
    frame->number = last ? last->number + 1 : 1;
    frame->width = width;
    frame->height = height;
    frame->status = std::move(status);

    const bool same_size = last && last->width == width && last->height == height;
    frame->resized = same_size ? last->resized : frame->number;
    const int32_t columns = frame->columns(), rows = frame->rows();
    const size_t cells = size_t(columns) * size_t(rows);
    // Every cell starts as changed now; those found equal below take back their older number.
    frame->changed.assign(cells, frame->number);
    frame->cells.resize(cells);
    // The cells to look at: every one, or those the repainted areas touch.
    std::vector<char> look(cells, !same_size || repainted == nullptr);
    if (same_size && repainted != nullptr)
        for (const Box& area : *repainted) {
            // The area is clipped to the picture in 64 bits, so that x + width cannot overflow.
            // right and bottom are exclusive: x = -5 with width 30 becomes 0 to 25, which touches
            // columns 0 to (25 - 1) / 16 = 1.
            const int64_t left = std::max<int64_t>(area.x, 0), top = std::max<int64_t>(area.y, 0);
            const int64_t right = std::min<int64_t>(int64_t{area.x} + area.width, width);
            const int64_t bottom = std::min<int64_t>(int64_t{area.y} + area.height, height);
            if (right <= left || bottom <= top) continue;
            for (int64_t row = top / CELL; row <= (bottom - 1) / CELL; ++row)
                for (int64_t column = left / CELL; column <= (right - 1) / CELL; ++column)
                    look[size_t(row) * size_t(columns) + size_t(column)] = 1;
        }
    // A new size or status makes a new frame even when no pixel differs.
    bool any = !same_size || last->status != frame->status;
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column) {
            const size_t cell = size_t(row) * size_t(columns) + size_t(column);
            const int32_t x = column * CELL, cell_width = std::min(CELL, width - x);
            const int32_t cell_height = std::min(CELL, height - row * CELL);
            auto from = [&](int32_t y) { return pixels + size_t(row * CELL + y) * stride + size_t(x); };
            // With another size, or no last frame at all, this starts true, so last->cells is not
            // touched below.
            bool differs = !same_size;
            // A cell outside the repainted areas skips the comparison and counts as equal, so an
            // area missing from `repainted` would leave old pixels on the pages.
            for (int32_t y = 0; look[cell] && !differs && y < cell_height; ++y)
                differs = std::memcmp(from(y), &(*last->cells[cell])[size_t(y) * CELL], size_t(cell_width) * sizeof(uint32_t)) != 0;
            if (!differs) {
                frame->cells[cell] = last->cells[cell];
                frame->changed[cell] = last->changed[cell];
                continue;
            }
            auto fresh = std::make_shared<LiveFrame::Cell>(); // 0 past the picture's edges
            for (int32_t y = 0; y < cell_height; ++y)
                std::memcpy(&(*fresh)[size_t(y) * CELL], from(y), size_t(cell_width) * sizeof(uint32_t));
            frame->cells[cell] = std::move(fresh);
            any = true;
        }
    // The new frame is dropped and its number is used again by the next one that differs.
    if (!any) return last;
    std::lock_guard lock(mutex_);
    // These links are weak: strong ones would chain each frame to those before it and keep them
    // all in memory.
    for (const auto& kept : recent_) frame->earlier.push_back(kept);
    recent_.push_back(frame);
    // The latest frame and KEPT before it stay. When frame 5 is added to 1, 2, 3 and 4, frame 1
    // goes, and its weak link in frame 5 expires unless someone else still holds it.
    if (recent_.size() > KEPT + 1) recent_.pop_front();
    return frame;
}

std::shared_ptr<const LiveFrame> LiveFrame::earlier_frame(uint64_t wanted) const {
    // A frame dropped by the stream can still be found here while another owner keeps it alive.
    for (const auto& weak : earlier)
        if (auto frame = weak.lock(); frame && frame->number == wanted) return frame;
    return nullptr;
}

std::shared_ptr<const std::string> LiveFrame::message_since(uint64_t has) const {
    constexpr size_t KEPT = 4;
    std::shared_ptr<Message> message;
    {
        std::lock_guard lock(messages_mutex_);
        for (const auto& kept : messages_)
            if (kept->since == has) message = kept;
        if (message == nullptr) {
            // The oldest entry makes room. A thread still encoding it holds its own shared_ptr, so
            // the erase does not pull the message from under it.
            if (messages_.size() == KEPT) messages_.erase(messages_.begin());
            message = messages_.emplace_back(std::make_shared<Message>(has));
        }
    }
    // Encoded outside the list's lock: a page that asks for another frame's
    // message does not wait for this one.
    std::call_once(message->encoded,
                   [&] { message->bytes = std::make_shared<const std::string>(live_message(*this, has)); });
    // call_once has finished the encoding by now, so bytes can be read without the lock. If the
    // encoding throws, the flag stays unset and the next caller tries again.
    return message->bytes;
}

std::shared_ptr<const LiveFrame> LiveStream::latest() const {
    std::lock_guard lock(mutex_);
    return recent_.empty() ? nullptr : recent_.back();
}

// Runs of changed cells along each row of cells, a run that spans the same
// columns as one in the row above extending it downward.
std::vector<Box> changed_since(const LiveFrame& frame, uint64_t has) {
    // A page from before the last change of size gets every cell, as the numbers in `changed`
    // start at 1.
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
            // Only a run with the same left edge and width extends a box. Columns 2 to 3 changed
            // in rows 0 and 1, then 2 to 4 in row 2, give a box of 2 x 2 cells and another of 3 x
            // 1.
            auto below = std::find_if(runs.begin(), runs.end(),
                                      [&](const Box& run) { return run.x == box.x && run.width == box.width; });
            if (below == runs.end()) {
                done.push_back(box);
                continue;
            }
            ++box.height;
            still_open.push_back(box);
            // A run that extended a box must leave the list, or it would also open a box of its
            // own.
            runs.erase(below);
        }
        still_open.insert(still_open.end(), runs.begin(), runs.end());
        open = std::move(still_open);
    }
    done.insert(done.end(), open.begin(), open.end());
    // From cells to pixels, cut at the picture's edges.
    for (Box& box : done) {
        // In a picture 100 pixels wide, the cell in column 6 starts at x = 96 and its box is cut
        // to 4 pixels.
        const int32_t x = box.x * LiveFrame::CELL, y = box.y * LiveFrame::CELL;
        box = {x, y, std::min(box.width * LiveFrame::CELL, frame.width - x),
               std::min(box.height * LiveFrame::CELL, frame.height - y)};
    }
    return done;
}

namespace {

void put16(std::string& out, uint32_t value) {
    // The low byte goes first: 0x1234 is written as 34 12. Higher bits are dropped, so callers
    // keep the value within 16 bits.
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

namespace {

// Tiles packed in rows of a picture no wider than `width` (or the widest
// tile), tallest first: where each lies in it and the picture's size.
struct Packing {
    std::vector<Point> places; // each tile's, in the tiles' order
    int32_t width = 0;
    // 64 bits wide, because the rows of many tiles can add up to more than an int32_t holds.
    int64_t height = 0;
};

// Each colour channel of `now` less that of `was`, modulo 256.
uint32_t difference(uint32_t now, uint32_t was) {
    uint32_t out = 0;
    // The mask drops any borrow, so the channels do not affect each other: 0x10 less 0x20 gives
    // 0xF0, and 0x20 + 0xF0 is 0x10 again modulo 256. The top byte stays 0.
    for (int shift = 0; shift < 24; shift += 8) out |= (((now >> shift) - (was >> shift)) & 0xFFu) << shift;
    return out;
}

Packing pack(const std::vector<Box>& tiles, int32_t width) {
    Packing packing;
    packing.places.resize(tiles.size());
    // Widened to the widest tile, so that each tile fits in an empty row.
    for (const Box& tile : tiles) width = std::max(width, tile.width);
    std::vector<size_t> order(tiles.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Indexes are sorted instead of the tiles, so that places[i] still belongs to tiles[i].
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return tiles[a].height > tiles[b].height; });
    int32_t x = 0;
    int64_t row_top = 0, row_height = 0;
    for (size_t i : order) {
        // A full row is closed at the height of its first, tallest tile. In a width of 512, tiles
        // of 300 x 32, 200 x 32 and 100 x 16 put the third at (0, 32), and the packing is 500 x
        // 48.
        if (x + tiles[i].width > width) {
            row_top += row_height;
            x = 0;
            row_height = 0;
        }
        // The clamp keeps the cast in range; live_message discards a packing that high anyway.
        packing.places[i] = {x, static_cast<int32_t>(std::min<int64_t>(row_top, INT32_MAX))};
        x += tiles[i].width;
        row_height = std::max<int64_t>(row_height, tiles[i].height);
        packing.width = std::max(packing.width, x);
    }
    packing.height = row_top + row_height;
    return packing;
}

} // namespace

std::string live_message(const LiveFrame& frame, uint64_t has) {
    std::vector<Box> tiles = changed_since(frame, has);
    // Differences need a frame of the same size to subtract from; without one the tiles carry
    // plain pixels.
    std::shared_ptr<const LiveFrame> before = has >= frame.resized ? frame.earlier_frame(has) : nullptr;
    // The tiles packed in one picture: one PNG to decode a message. Scattered
    // cells that would pack into more than the picture come as the whole
    // picture instead.
    Packing packing = pack(tiles, std::min(frame.width, PACKED_WIDTH));
    // The count and the packed positions must fit in u16 fields, and a packing larger than the
    // picture would cost more than sending it whole.
    if (tiles.size() > 0xFFFF || int64_t{packing.width} * packing.height > int64_t{frame.width} * frame.height ||
        packing.height > MAX_LIVE_SIDE) {
        tiles = {{0, 0, frame.width, frame.height}};
        packing = pack(tiles, frame.width);
        before = nullptr;
    }
    // Cut so that its length fits the u16 field.
    const std::string status = frame.status.substr(0, 0xFFFF);
    std::string out;
    out += static_cast<char>(LIVE_MESSAGE_VERSION);
    out += static_cast<char>((has < frame.resized ? LIVE_WHOLE : 0) | (before ? LIVE_DIFFERENCES : 0));
    put16(out, static_cast<uint32_t>(frame.width));
    put16(out, static_cast<uint32_t>(frame.height));
    // Only the low 32 bits of the frame number are sent.
    put32(out, static_cast<uint32_t>(frame.number));
    put16(out, static_cast<uint32_t>(tiles.size()));
    put16(out, static_cast<uint32_t>(status.size()));
    out += status;
    for (size_t i = 0; i < tiles.size(); ++i) {
        put16(out, static_cast<uint32_t>(tiles[i].x));
        put16(out, static_cast<uint32_t>(tiles[i].y));
        put16(out, static_cast<uint32_t>(tiles[i].width));
        put16(out, static_cast<uint32_t>(tiles[i].height));
        put16(out, static_cast<uint32_t>(packing.places[i].x));
        put16(out, static_cast<uint32_t>(packing.places[i].y));
    }
    // A change of the status alone ends here, with a PNG length of 0.
    if (tiles.empty()) {
        put32(out, 0);
        return out;
    }
    const size_t packed_width = size_t(packing.width);
    // Tiles need not fill the packing. The gaps stay 0 among differences and opaque black among
    // pixels.
    std::vector<uint32_t> packed(packed_width * size_t(packing.height), before ? 0u : 0xFF000000u);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Box& tile = tiles[i]; // whole cells but at the picture's edges
        for (int32_t y = 0; y < tile.height; ++y) {
            uint32_t* to = &packed[size_t(packing.places[i].y + y) * packed_width + size_t(packing.places[i].x)];
            // Copied one cell's width at a time, because at() points into a single cell and is
            // good only to the end of that cell's row. Tiles start on cell borders, so x stays a
            // multiple of CELL.
            for (int32_t x = tile.x; x < tile.x + tile.width; x += LiveFrame::CELL, to += LiveFrame::CELL) {
                const int32_t run = std::min(LiveFrame::CELL, tile.x + tile.width - x);
                const uint32_t* now = frame.at(x, tile.y + y);
                if (!before) {
                    std::memcpy(to, now, size_t(run) * sizeof(uint32_t));
                    continue;
                }
                const uint32_t* was = before->at(x, tile.y + y);
                // Both frames share this cell, and its place in `packed` is already 0.
                if (now == was) continue; // the same cell: nothing differs
                for (int32_t k = 0; k < run; ++k) to[k] = difference(now[k], was[k]);
            }
        }
    }
    const int32_t packed_height = static_cast<int32_t>(packing.height);
    const std::string png = before ? standin::differences_png_bytes(packed.data(), packing.width, packed_height)
                                   : standin::opaque_png_bytes(reinterpret_cast<const unsigned char*>(packed.data()),
                                                      packing.width * 4, packing.width, packed_height);
    put32(out, static_cast<uint32_t>(png.size()));
    return out + png;
}

} // namespace panel
