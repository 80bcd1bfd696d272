// Where a module of a composed panel lies: its placed gauge, and the panel
// pixel over one of its own pixels (its centre, wherever the gauge is scaled),
// for the tests that click and drag the whole panel as a pilot does.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "panel/panel.h"

class PanelPoints {
public:
    explicit PanelPoints(const panel::PanelView& view) : view_(view) {}

    // The placed gauge of a module and the origin of the window showing it.
    std::pair<const panel::PlacedGauge*, Point> find(const std::string& module) const {
        for (const panel::PanelView::Shown& shown : view_.windows)
            for (const panel::PlacedGauge& g : shown.window->gauges)
                if (g.line.module == module) return {&g, shown.origin};
        throw std::runtime_error(module + " is not on the panel");
    }

    Point on_panel(const std::string& module, Point at) const {
        auto [g, origin] = find(module);
        return {origin.x + g->box.x + static_cast<int32_t>((at.x + 0.5) * g->box.width / g->native.width),
                origin.y + g->box.y + static_cast<int32_t>((at.y + 0.5) * g->box.height / g->native.height)};
    }

    const standin::Module& module(const std::string& name) const { return *find(name).first->module; }

private:
    const panel::PanelView& view_;
};
