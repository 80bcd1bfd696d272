/*
 * One thread in run() calls push_frame, then sleeps on signal_ until the next tick, a show_soon()
 * or a stop(). In a frame the shown views are collected first, the panel is stepped and drawn
 * under panel_mutex_, and the sessions get their offers once that lock is released. mutex_ covers
 * the loop's own flags and is let go before push_frame, so this code does not hold both locks at
 * once.
 */
#include "panel/frame_loop.h"

#include <algorithm>
#include <chrono>

namespace panel {

FrameLoop::FrameLoop(Panel& panel, PanelPictures& pictures, std::mutex& panel_mutex, LivePages& pages,
                     double frame_seconds, std::function<std::string()> status)
    : panel_(panel), pictures_(pictures), panel_mutex_(panel_mutex), pages_(pages), frame_seconds_(frame_seconds),
      status_(std::move(status)) {}

// One frame of the panel, then the picture of each view a page shows: drawn
// and compared (where it was painted again) under the panel's lock, encoded
// and pushed outside it.
void FrameLoop::push_frame() {
    struct Drawn {
        LivePages::Shown shown;
        bool changed = false;
    };
    std::vector<Drawn> drawn;
    for (LivePages::Shown& shown : pages_.shown()) drawn.push_back({std::move(shown)});
    std::string status;
    {
        std::lock_guard lock(panel_mutex_);
        panel_.run_frame(frame_seconds_);
        if (status_) status = status_();
        for (Drawn& d : drawn) {
            const LiveView& view = d.shown.view;
            auto last = std::find_if(rendered_.begin(), rendered_.end(), [&](const auto& r) { return r.first == view; });
            // A 0 means no usable last picture, so a new view's first picture is compared whole.
            if (last == rendered_.end()) last = rendered_.insert(rendered_.end(), {view, 0});
            try {
                Surface picture = pictures_.render(view.view, view.night);
                // What the render painted again is all that changed since the
                // view's last picture unless another render came between.
                const uint64_t renders = pictures_.renders(view.night);
                // With 7 remembered, a count of 8 means repainted() covers every change since; at
                // 9 the areas of render 8 are gone, so publish gets nullptr and looks at all
                // cells.
                const bool follows = last->second != 0 && last->second + 1 == renders;
                last->second = renders;
                auto before = d.shown.stream->latest();
                cairo_surface_t* surface = picture.get();
                auto frame = d.shown.stream->publish(
                    reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface)),
                    size_t(cairo_image_surface_get_stride(surface)) / 4, cairo_image_surface_get_width(surface),
                    cairo_image_surface_get_height(surface), status, follows ? &pictures_.repainted() : nullptr);
                // publish returns the latest frame itself when nothing differs, so comparing the
                // pointers is enough.
                d.changed = frame != before;
            } catch (const std::exception&) {
                last->second = 0; // a view too large to draw shows nothing
            }
        }
    }
    for (Drawn& d : drawn)
        if (d.changed)
            for (auto& session : d.shown.sessions) session->post_offer();
}

void FrameLoop::run() {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frame_seconds_));
    auto next = Clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        const auto started = Clock::now();
        push_frame();
        lock.lock();
        // The schedule may lag ten periods at most: with 50 ms frames and a 2 s stall, about ten
        // frames run without a wait instead of forty.
        next = std::max(next + period, Clock::now() - 10 * period);
        signal_.wait_until(lock, next, [this] { return stopping_ || frame_soon_; });
        if (frame_soon_) {
            frame_soon_ = false;
            // frame_soon_ is left out of this predicate, so further mouse events cannot shorten
            // the wait; they set the flag again for another early frame.
            signal_.wait_until(lock, started + period / 2, [this] { return stopping_.load(); });
            // The next tick then falls a period after this early frame, not at its old time.
            next = std::min(next, Clock::now());
        }
    }
}

void FrameLoop::show_soon() {
    std::lock_guard lock(mutex_);
    frame_soon_ = true;
    signal_.notify_all();
}

bool FrameLoop::stop() {
    bool before = false;
    {
        std::lock_guard lock(mutex_);
        // Set under mutex_, so that run() cannot test the flag, miss the notification and then
        // sleep until the tick.
        before = stopping_.exchange(true);
    }
    signal_.notify_all();
    return before;
}

} // namespace panel
