#include "Platform/displays/MutterDisplayState.h"

#include <algorithm>
#include <cmath>

namespace lumivar::platform {
namespace {

/// FNV-1a, which keeps a text's number the same across processes and restarts.
std::uint32_t hashOf(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char letter : text)
        hash = (hash ^ letter) * 16777619u;
    return hash;
}

/// EDID packs a manufacturer's three letters into five bits each.
std::uint32_t vendorNumber(const std::string& vendor) {
    if (vendor.size() != 3 || !std::ranges::all_of(vendor, [](char letter) { return letter >= 'A' && letter <= 'Z'; }))
        return vendor.empty() ? 0 : hashOf(vendor);
    return std::uint32_t(vendor[0] - '@') << 10 | std::uint32_t(vendor[1] - '@') << 5 | std::uint32_t(vendor[2] - '@');
}

std::uint32_t numberOf(const std::string& text) {
    if (text.empty() || text == "0x00000000") return 0;
    return hashOf(text);
}

Size rotated(Size size, std::uint32_t transform) {
    // Transforms 1, 3, 5 and 7 turn the monitor by a quarter.
    return transform % 2 ? Size{size.height, size.width} : size;
}

} // namespace

const MutterDisplayState::Mode* MutterDisplayState::Monitor::currentMode() const {
    const auto found = std::ranges::find_if(modes, &Mode::current);
    return found == modes.end() ? nullptr : &*found;
}

DisplayID MutterDisplayState::idOf(const std::string& connector) {
    return std::max<DisplayID>(hashOf(connector), 1);
}

const MutterDisplayState::Monitor* MutterDisplayState::find(DisplayID display) const {
    const auto found =
        std::ranges::find_if(monitors, [&](const Monitor& each) { return idOf(each.connector) == display; });
    return found == monitors.end() ? nullptr : &*found;
}

std::vector<DisplayInfo> MutterDisplayState::displays() const {
    std::vector<DisplayInfo> displays;
    for (const LogicalMonitor& logical : logicalMonitors) {
        std::optional<DisplayID> first;
        for (const std::string& connector : logical.connectors) {
            const auto unit = std::ranges::find(monitors, connector, &Monitor::connector);
            if (unit == monitors.end() || !unit->currentMode()) continue;
            const Mode& mode = *unit->currentMode();
            const int scale = std::max(1, static_cast<int>(std::lround(logical.scale)));
            // A layout in points places a monitor of scale 2 at half its pixels.
            const double toPixels = physicalLayout ? 1 : logical.scale;
            const Size pixels = rotated(mode.pixels, logical.transform);
            DisplayInfo info{
                .id = idOf(connector),
                .name = unit->displayName.empty() ? connector : unit->displayName,
                .frame = {static_cast<int>(std::lround(logical.origin.x * toPixels)),
                          static_cast<int>(std::lround(logical.origin.y * toPixels)), pixels.width, pixels.height},
                .mode = {.id = static_cast<std::uint32_t>(&mode - unit->modes.data() + 1),
                         .pixels = mode.pixels,
                         .scale = scale,
                         .refreshRate = mode.refreshRate,
                         .native = mode.preferred},
                .millimeters = unit->millimeters,
                .identity = {vendorNumber(unit->vendor), numberOf(unit->product), numberOf(unit->serial),
                             static_cast<std::uint32_t>(unit - monitors.begin())},
                .builtIn = unit->builtIn,
                .main = logical.primary && !first,
                .mirrors = first,
            };
            if (!first) first = info.id;
            displays.push_back(std::move(info));
        }
    }
    std::ranges::stable_partition(displays, &DisplayInfo::main);
    return displays;
}

std::vector<DisplayMode> MutterDisplayState::modes(DisplayID display) const {
    const Monitor* monitor = find(display);
    if (!monitor) return {};
    const LogicalMonitor* logical = nullptr;
    for (const LogicalMonitor& each : logicalMonitors)
        if (std::ranges::count(each.connectors, monitor->connector)) logical = &each;
    const int scale = logical ? std::max(1, static_cast<int>(std::lround(logical->scale))) : 1;
    std::vector<DisplayMode> modes;
    for (std::size_t index = 0; index < monitor->modes.size(); ++index) {
        const Mode& mode = monitor->modes[index];
        modes.push_back({.id = static_cast<std::uint32_t>(index + 1),
                         .pixels = mode.pixels,
                         .scale = scale,
                         .refreshRate = mode.refreshRate,
                         .native = mode.preferred});
    }
    return modes;
}

std::optional<std::vector<MutterDisplayState::Placement>> MutterDisplayState::withMode(DisplayID display,
                                                                                       std::uint32_t mode) const {
    const Monitor* changed = find(display);
    if (!changed || mode == 0 || mode > changed->modes.size()) return std::nullopt;
    std::vector<Placement> placements;
    bool placed = false;
    for (const LogicalMonitor& logical : logicalMonitors) {
        Placement placement{logical.origin, logical.scale, logical.transform, logical.primary, {}};
        for (const std::string& connector : logical.connectors) {
            const auto unit = std::ranges::find(monitors, connector, &Monitor::connector);
            if (unit == monitors.end() || !unit->currentMode()) continue;
            const bool isChanged = &*unit == changed;
            placed = placed || isChanged;
            placement.monitors.push_back(
                {connector, isChanged ? changed->modes[mode - 1].id : unit->currentMode()->id});
        }
        if (!placement.monitors.empty()) placements.push_back(std::move(placement));
    }
    if (!placed) return std::nullopt;
    return placements;
}

} // namespace lumivar::platform
