// The panel's frames while it is served, on a thread of their own: at their
// period, and after a mouse event at once (no sooner than half a period
// after the last), so that a page sees what it changed without waiting for
// the tick. After each frame the picture of every view that a live page
// shows is drawn once and compared with the frame before under the panel's
// lock (only where it was painted again), and the pages that show a new
// frame are offered it; the encoding happens outside the lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "panel/live_session.h"
#include "panel/panel.h"
#include "panel/panel_render.h"

namespace panel {

class FrameLoop {
public:
    // `panel_mutex` guards the panel, its modules and its pictures; `status`
    // (when set) is asked under it after each frame, for the pages' status line.
    FrameLoop(Panel& panel, PanelPictures& pictures, std::mutex& panel_mutex, LivePages& pages, double frame_seconds,
              std::function<std::string()> status);

    // Runs the frames until stop().
    void run();
    // A frame now for what a mouse event changed.
    void show_soon();
    // From any thread: ends run(); whether it was asked before.
    bool stop();
    bool stopping() const { return stopping_; }

private:
    void push_frame();

    Panel& panel_;
    PanelPictures& pictures_;
    std::mutex& panel_mutex_;
    LivePages& pages_;
    const double frame_seconds_;
    const std::function<std::string()> status_;
    std::mutex mutex_;
    std::condition_variable signal_;
    std::atomic<bool> stopping_{false};
    bool frame_soon_ = false; // a mouse event waits to be seen (under mutex_)
    // Each view's last picture: the render of its lighting it came from
    // (the frames' thread alone reads and writes it).
    std::vector<std::pair<LiveView, uint64_t>> rendered_;
};

} // namespace panel
