/*
 * Turns Mutter's answer about the monitors into plain vectors, edits them, and writes them back as
 * a request. Nothing derived is stored: frames, displays and modes are worked out from the vectors
 * when asked for. Edits that move or resize a monitor copy the regions into a `Layout`, let it do
 * the arithmetic, and copy the origins back. Inside that `Layout` a region goes by its place in
 * `logicalMonitors` counted from 1, while callers know a monitor by a hash of its connector, so
 * the two kinds of id must not be mixed. The serial that was read goes out again with the request.
 */
#include "Platform/gnome/MonitorsState.h"

#include "Base/Saturate.h"
#include "Platform/displays/Layout.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace lumivar::platform {
namespace {

/// Kept until the next change of monitors or of the user's settings, never written to the user's configuration.
constexpr std::uint32_t temporaryConfig = 1;
// The `layout-mode` at which `read` sets `logicalLayout`; with another value `frameOf` does not
// divide by the scale.
constexpr std::uint32_t logicalLayoutMode = 1;

/// Reads the `a{sv}` that comes next, handing each key to `take`, which reads its variant or leaves it.
template <class Take>
void readProperties(BusMessage& message, Take take) {
    message.enter('a', "{sv}");
    while (message.enter('e', "sv")) {
        const std::string key = message.readString();
        // The message is read strictly in order, so `take` must either read the variant to its end
        // and return true, or leave it untouched and return false. Half a variant read would put
        // the keys after it out of step.
        if (!take(key, message)) message.skip("v");
        message.exit();
    }
    message.exit();
}

// Takes exactly one variant off the message, whatever its type, so that the caller may always
// report it as read. One that holds no boolean counts as false.
bool readFlag(BusMessage& message) {
    if (message.variantType() != "b") {
        message.skip("v");
        return false;
    }
    message.enterVariant();
    const bool value = message.readBool();
    message.exit();
    return value;
}

// The caller has entered the mode's struct; the reads follow its signature `siiddada{sv}` field by
// field, and so cannot be reordered.
MonitorsState::Mode readMode(BusMessage& message) {
    MonitorsState::Mode mode;
    mode.id = message.readString();
    mode.pixels.width = message.readInt();
    mode.pixels.height = message.readInt();
    mode.refreshRate = message.readDouble();
    mode.preferredScale = message.readDouble();
    // Nothing here uses this list of numbers, but it stands between the preferred scale and the
    // properties and has to be passed over.
    message.skip("ad");
    readProperties(message, [&](const std::string& key, BusMessage& value) {
        // A flag that Mutter leaves out keeps its default, false.
        if (key != "is-current" && key != "is-preferred") return false;
        (key == "is-current" ? mode.current : mode.preferred) = readFlag(value);
        return true;
    });
    return mode;
}

MonitorsState::Monitor readMonitor(BusMessage& message) {
    MonitorsState::Monitor monitor;
    message.enter('r', "ssss");
    monitor.connector = message.readString();
    monitor.vendor = message.readString();
    monitor.product = message.readString();
    monitor.serial = message.readString();
    message.exit();
    message.enter('a', "(siiddada{sv})");
    while (message.enter('r', "siiddada{sv}")) {
        monitor.modes.push_back(readMode(message));
        message.exit();
    }
    message.exit();
    readProperties(message, [&](const std::string& key, BusMessage& value) {
        if (key == "is-builtin") {
            monitor.builtIn = readFlag(value);
            return true;
        }
        // The type is looked at before the variant is entered, because only a variant not yet
        // entered can still be left to `readProperties` to skip. A known key with an unexpected
        // type thus counts as unknown, and the field keeps its default.
        const std::string type = value.variantType();
        if (key == "display-name" && type == "s") {
            value.enterVariant();
            monitor.displayName = value.readString();
        } else if ((key == "width-mm" || key == "height-mm") && type == "i") {
            value.enterVariant();
            (key == "width-mm" ? monitor.millimeters.width : monitor.millimeters.height) = value.readInt();
        } else {
            return false;
        }
        value.exit();
        return true;
    });
    return monitor;
}

MonitorsState::LogicalMonitor readLogicalMonitor(BusMessage& message) {
    MonitorsState::LogicalMonitor logical;
    logical.origin.x = message.readInt();
    logical.origin.y = message.readInt();
    logical.scale = message.readDouble();
    logical.transform = message.readUnsigned();
    logical.primary = message.readBool();
    message.enter('a', "(ssss)");
    while (message.enter('r', "ssss")) {
        // The connector is enough to find the monitor again in `monitors`, where vendor, product
        // and serial are kept already.
        logical.connectors.push_back(message.readString());
        message.skip("sss");
        message.exit();
    }
    message.exit();
    message.skip("a{sv}");
    return logical;
}

/// FNV-1a, which keeps a text's number the same across processes and restarts.
std::uint32_t hashOf(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char letter : text)
        hash = (hash ^ letter) * 16777619u;
    return hash;
}

/// EDID packs a manufacturer's three letters into five bits each.
std::uint32_t vendorNumber(const std::string& vendor) {
    // Taking '@' away makes A 1 and Z 26, which fits five bits. "ABC" gives 1, 2 and 3, so 1024 |
    // 64 | 3 = 1091. Text of another form is hashed, and an empty one gives 0.
    if (vendor.size() != 3 || !std::ranges::all_of(vendor, [](char letter) { return letter >= 'A' && letter <= 'Z'; }))
        return vendor.empty() ? 0 : hashOf(vendor);
    return std::uint32_t(vendor[0] - '@') << 10 | std::uint32_t(vendor[1] - '@') << 5 | std::uint32_t(vendor[2] - '@');
}

/// Mutter names a product or serial that the monitor does not report as empty or as a zero.
std::uint32_t numberOf(const std::string& text) {
    if (text.empty() || text == "0x00000000") return 0;
    return hashOf(text);
}

// Rounds halves up and never goes below 1: 1.25 gives 1, 1.5 gives 2, and 0.4, which rounds to 0,
// gives 1.
int wholeScale(double scale) {
    return std::max(saturate<int>(std::round(scale)), 1);
}

/// Turned a quarter or three, a monitor stands on its side.
bool onItsSide(std::uint32_t transform) {
    // The odd values are the quarter turns, with or without a flip: 1, 3, 5 and 7.
    return transform % 2 == 1;
}

/// The desktop as regions, each as large as its first monitor, numbered from 1 in Mutter's order.
Layout layoutOf(const MonitorsState& state) {
    Layout layout;
    for (std::size_t index = 0; index < state.logicalMonitors.size(); ++index) {
        const auto& logical = state.logicalMonitors[index];
        const auto frame = logical.connectors.empty() ? std::nullopt : state.frameOf(logical.connectors.front());
        // A region whose first monitor is unknown or has no current mode goes in with an empty
        // frame instead of being left out, so that the ids stay in step with the indices.
        layout.displays.push_back({.id = static_cast<DisplayID>(index + 1), .frame = frame.value_or(Rect{})});
    }
    return layout;
}

// Undoes the numbering of `layoutOf`: id 1 goes to region 0, and so on. No region may be added,
// removed or reordered between the two calls, or origins would land on the wrong regions. A region
// that the layout does not hold keeps its origin.
void takeOrigins(MonitorsState& state, const Layout& layout) {
    for (std::size_t index = 0; index < state.logicalMonitors.size(); ++index)
        if (const auto* placed = layout.find(static_cast<DisplayID>(index + 1)))
            state.logicalMonitors[index].origin = placed->frame.origin();
}

// The edits call this before they change anything, so that a wrong connector throws and leaves the
// state as it was. The reference points into `monitors` and holds only while that vector is not
// altered.
MonitorsState::Monitor& required(MonitorsState& state, const std::string& connector) {
    const auto found = std::ranges::find(state.monitors, connector, &MonitorsState::Monitor::connector);
    // A monitor that Mutter lists but that belongs to no region is refused too, which lets callers
    // use `logicalMonitorOf` on the connector without a null check.
    if (found == state.monitors.end() || !state.logicalMonitorOf(connector))
        throw DisplayError(fmt::format("monitor {} is not on the desktop", connector));
    return *found;
}

/// Takes the monitor out of its region, into one of its own at the same place; answers that region's index.
std::size_t standAlone(MonitorsState& state, const std::string& connector) {
    // Needs a connector that `required` has accepted, since the search result is used without a
    // check.
    auto& logical = state.logicalMonitors;
    const auto from = std::ranges::find_if(logical, [&](const auto& region) {
        return std::ranges::find(region.connectors, connector) != region.connectors.end();
    });
    if (from->connectors.size() == 1) return from - logical.begin();
    // The copy carries over origin, scale and transform. The primary flag stays with the monitors
    // left behind, so that splitting a region does not make a second primary one.
    MonitorsState::LogicalMonitor own = *from;
    own.primary = false;
    own.connectors = {connector};
    // `from` points into the vector that grows next, and growing may move its elements, so the old
    // region has to be finished first.
    std::erase(from->connectors, connector);
    logical.push_back(own);
    return logical.size() - 1;
}

} // namespace

void MonitorsState::setMode(const std::string& connector, std::size_t index) {
    auto& shown = required(*this, connector);
    if (index >= shown.modes.size()) throw DisplayError(fmt::format("monitor {} has no such mode", connector));
    // Taken while the old mode is still current, so that the layout starts from the old size and
    // `resize` is what brings in the new one.
    Layout layout = layoutOf(*this);
    for (auto& mode : shown.modes)
        mode.current = false;
    shown.modes[index].current = true;
    const auto* logical = logicalMonitorOf(connector);
    // The region's index, counted from 1 as `layoutOf` numbers it.
    const auto id = static_cast<DisplayID>(logical - logicalMonitors.data() + 1);
    // A region is as large as its first monitor, so a new mode on one that mirrors it leaves the
    // layout alone. The frame read here already follows the new mode, turn and scale included.
    if (logical->connectors.front() == connector) layout.resize(id, frameOf(connector)->size());
    layout.closeGaps();
    takeOrigins(*this, layout);
}

void MonitorsState::placeAtRight(const std::string& connector) {
    required(*this, connector);
    const auto index = standAlone(*this, connector);
    // Built after the split, so that the monitor's new region, possibly just added at the end, is
    // in it under `index + 1`.
    Layout layout = layoutOf(*this);
    layout.placeAtRight(*layout.find(static_cast<DisplayID>(index + 1)));
    layout.closeGaps();
    takeOrigins(*this, layout);
}

void MonitorsState::mirror(const std::string& connector, const std::string& master) {
    auto& follower = required(*this, connector);
    const auto* masterMode = required(*this, master).currentMode();
    // Takes the first mode in Mutter's order with the same width and height in pixels; the refresh
    // rate plays no part. A master without a current mode matches nothing.
    const auto same = std::ranges::find_if(
        follower.modes, [&](const Mode& mode) { return masterMode && mode.pixels == masterMode->pixels; });
    // Both refusals come before the first change, so a failed call leaves the state untouched.
    if (!masterMode || same == follower.modes.end())
        throw DisplaySizeError(fmt::format("monitor {} has no mode of the size of {}", connector, master));
    for (auto& mode : follower.modes)
        mode.current = &mode == &*same;

    auto& from = *const_cast<LogicalMonitor*>(logicalMonitorOf(connector));
    // Read now, because the region may be erased two lines on. The flag moves only when the region
    // disappears with its last monitor; otherwise those who stay keep it. With A primary and
    // alone, mirroring A to B leaves one region {B, A}, which becomes primary.
    const bool wasPrimary = from.primary && from.connectors.size() == 1;
    std::erase(from.connectors, connector);
    std::erase_if(logicalMonitors, [](const LogicalMonitor& region) { return region.connectors.empty(); });
    // Looked up only after the erasing, which shifts the regions and would leave an earlier
    // pointer on the wrong one.
    auto& into = *const_cast<LogicalMonitor*>(logicalMonitorOf(master));
    // Goes to the end, so that the region's first monitor, which gives it its size, stays the
    // same.
    into.connectors.push_back(connector);
    if (wasPrimary) into.primary = true;
    Layout layout = layoutOf(*this);
    layout.closeGaps();
    takeOrigins(*this, layout);
}

void MonitorsState::setPrimary(const std::string& connector) {
    required(*this, connector);
    // Sets the flag on the region that holds the connector and clears it on those that do not.
    // Naming a mirroring monitor therefore makes its whole region primary.
    for (auto& logical : logicalMonitors)
        logical.primary = std::ranges::find(logical.connectors, connector) != logical.connectors.end();
}

// Null when no mode is current. The result points into `modes`, and `displays` subtracts the start
// of that vector from it to get the mode's index.
const MonitorsState::Mode* MonitorsState::Monitor::currentMode() const {
    const auto found = std::ranges::find_if(modes, &Mode::current);
    return found == modes.end() ? nullptr : &*found;
}

const MonitorsState::Monitor* MonitorsState::monitor(const std::string& connector) const {
    const auto found = std::ranges::find(monitors, connector, &Monitor::connector);
    return found == monitors.end() ? nullptr : &*found;
}

// Points into `logicalMonitors`, so the result is void once a region is added or erased; `setMode`
// also derives the region's index from it.
const MonitorsState::LogicalMonitor* MonitorsState::logicalMonitorOf(const std::string& connector) const {
    for (const auto& logical : logicalMonitors)
        if (std::ranges::find(logical.connectors, connector) != logical.connectors.end()) return &logical;
    return nullptr;
}

std::optional<Rect> MonitorsState::frameOf(const std::string& connector) const {
    const auto* logical = logicalMonitorOf(connector);
    const auto* shown = monitor(connector);
    const auto* mode = shown ? shown->currentMode() : nullptr;
    if (!logical || !mode) return std::nullopt;
    Size size = mode->pixels;
    // A turn swaps the sides before the scale divides them. With 3840x2160, a quarter turn and
    // scale 2 in a logical layout, the size becomes 2160x3840 and then 1080x1920. A scale of 0 or
    // less divides nothing.
    if (onItsSide(logical->transform)) std::swap(size.width, size.height);
    if (logicalLayout && logical->scale > 0)
        size = {saturate<int>(std::round(size.width / logical->scale)),
                saturate<int>(std::round(size.height / logical->scale))};
    return Rect::of(size).translated(logical->origin.x, logical->origin.y);
}

DisplayID MonitorsState::idOf(const std::string& connector) {
    // A hash of 0 becomes 1, which keeps 0 free to mean no display.
    return std::max<DisplayID>(hashOf(connector), 1);
}

std::optional<std::string> MonitorsState::connectorOf(DisplayID display) const {
    // A hash cannot be turned back into its text, so the known connectors are hashed again and
    // compared. Monitors outside the regions are passed over.
    for (const auto& shown : monitors)
        if (idOf(shown.connector) == display && logicalMonitorOf(shown.connector)) return shown.connector;
    return std::nullopt;
}

std::vector<DisplayInfo> MonitorsState::displays() const {
    std::vector<DisplayInfo> displays;
    for (const auto& logical : logicalMonitors) {
        // The first monitor of the region that has a current mode. It alone can be main, and the
        // later ones name it in `mirrors`: a primary region {A, B} gives A as main and B as a
        // mirror of A.
        std::optional<DisplayID> first;
        for (const auto& connector : logical.connectors) {
            const auto* shown = monitor(connector);
            const auto* mode = shown ? shown->currentMode() : nullptr;
            if (!mode) continue;
            const auto index = static_cast<std::size_t>(mode - shown->modes.data());
            // The frame is there, since region and mode were both found above. `modes` keeps the
            // order of `shown->modes`, so the same index finds the same mode. The last number of
            // the identity is the monitor's place in `monitors`, which tells apart two that report
            // the same vendor, product and serial.
            DisplayInfo display{.id = idOf(connector),
                                .name = shown->displayName.empty() ? connector : shown->displayName,
                                .frame = *frameOf(connector),
                                .mode = modes(connector)[index],
                                .millimeters = shown->millimeters,
                                .identity = {vendorNumber(shown->vendor), numberOf(shown->product),
                                             numberOf(shown->serial),
                                             static_cast<std::uint32_t>(shown - monitors.data())},
                                .builtIn = shown->builtIn,
                                .main = logical.primary && !first,
                                .mirrors = first};
            if (!first) first = display.id;
            displays.push_back(std::move(display));
        }
    }
    // Brings the main display to the front and leaves the others in their order.
    std::ranges::stable_partition(displays, &DisplayInfo::main);
    return displays;
}

std::vector<DisplayMode> MonitorsState::modes(const std::string& connector) const {
    const auto* shown = monitor(connector);
    if (!shown) return {};
    const auto* logical = logicalMonitorOf(connector);
    // The scale belongs to the region, so all modes of a monitor share it; a monitor in no region
    // gets 1.
    const int scale = logical ? wholeScale(logical->scale) : 1;
    std::vector<DisplayMode> modes;
    for (std::size_t index = 0; index < shown->modes.size(); ++index) {
        const auto& mode = shown->modes[index];
        // Counted from 1, while `setMode` takes an index from 0: the mode with id 3 is index 2
        // there.
        modes.push_back({.id = static_cast<std::uint32_t>(index + 1),
                         .pixels = mode.pixels,
                         .scale = scale,
                         .refreshRate = mode.refreshRate,
                         .native = mode.preferred});
    }
    return modes;
}

MonitorsState MonitorsState::read(BusMessage& answer) {
    MonitorsState state;
    state.serial = answer.readUnsigned();
    answer.enter('a', "((ssss)a(siiddada{sv})a{sv})");
    while (answer.enter('r', "(ssss)a(siiddada{sv})a{sv}")) {
        state.monitors.push_back(readMonitor(answer));
        answer.exit();
    }
    answer.exit();
    answer.enter('a', "(iiduba(ssss)a{sv})");
    while (answer.enter('r', "iiduba(ssss)a{sv}")) {
        state.logicalMonitors.push_back(readLogicalMonitor(answer));
        answer.exit();
    }
    answer.exit();
    readProperties(answer, [&](const std::string& key, BusMessage& value) {
        // Without this property, or with another type, `logicalLayout` stays false. It comes after
        // the monitors in the answer, which does no harm because frames are not computed while
        // reading.
        if (key != "layout-mode" || value.variantType() != "u") return false;
        value.enterVariant();
        state.logicalLayout = value.readUnsigned() == logicalLayoutMode;
        value.exit();
        return true;
    });
    return state;
}

void MonitorsState::writeConfig(BusMessage& call) const {
    // The serial is the one that came with the state, unchanged by the edits.
    call.add(serial).add(temporaryConfig);
    call.open('a', "(iiduba(ssa{sv}))");
    for (const auto& logical : logicalMonitors) {
        // Mutter refuses a region without a monitor, and a monitor without a mode.
        const auto shows = [&](const std::string& connector) {
            const auto* shown = monitor(connector);
            return shown && shown->currentMode();
        };
        // Decided before the region is opened, since an opened struct would have to be filled.
        if (std::ranges::none_of(logical.connectors, shows)) continue;
        call.open('r', "iiduba(ssa{sv})")
            .add(std::int32_t{logical.origin.x})
            .add(std::int32_t{logical.origin.y})
            .add(logical.scale)
            .add(logical.transform)
            .add(logical.primary);
        call.open('a', "(ssa{sv})");
        for (const auto& connector : logical.connectors) {
            if (!shows(connector)) continue;
            call.open('r', "ssa{sv}").add(connector).add(monitor(connector)->currentMode()->id);
            // The first close ends the empty properties, the second the monitor's struct; below,
            // the same pair ends the list of monitors and then the region.
            call.open('a', "{sv}").close().close();
        }
        call.close().close();
    }
    call.close();
    call.open('a', "{sv}").close();
}

} // namespace lumivar::platform
