/*
 * Serves the list of displays and their modes from a cached catalogue, and routes each edit
 * through one editor that works on the same X connection. An edit or a RandR event drops the cache
 * and queues a comparison, which emits the change signal only if the list now differs from the one
 * last announced. Without an X server that has RandR, `desktop_` stays null: reads come back
 * empty, and setting a mode, mirror or main display throws `DisplayError`.
 */
#include "Platform/x11/displays/X11Displays.h"

#include "Base/Log.h"
#include "Base/Saturate.h"
#include "Platform/x11/X11EventPump.h"
#include "Platform/x11/displays/DisplayEditor.h"

#include <algorithm>
#include <cmath>

#include <X11/Xlib.h>

namespace lumivar::platform {
namespace {

struct Catalogue {
    std::vector<DisplayInfo> displays;
    std::map<DisplayID, std::vector<DisplayMode>> modes;
};

// Whole steps only: 144 dpi gives 1.5, which rounds to 2, while 120 gives 1.25 and stays at 1. A
// missing, unreadable or zero setting also ends as 1.
int desktopScale(X11Connection& connection) {
    constexpr double unscaledDotsPerInch = 96;
    const char* dotsPerInch = XGetDefault(connection.get(), "Xft", "dpi");
    return dotsPerInch ? std::max(saturate<int>(std::round(std::atoi(dotsPerInch) / unscaledDotsPerInch)), 1) : 1;
}

// `unit` is the output's index in the list, which tells apart two monitors whose EDIDs carry the
// same vendor, model and serial, or none at all.
DisplayInfo describeOutput(const Output& output, std::uint32_t unit) {
    const Edid edid = output.edid.value_or(Edid{});
    return {.name = edid.name.empty() ? output.name : edid.name,
            .millimeters = output.millimeters,
            .identity = {edid.vendor, edid.model, edid.serial, unit},
            .builtIn = output.builtIn()};
}

/// A display without an output has no mode but its size; the user may also have picked one that is not in our list.
DisplayMode currentMode(const Placement& display, const std::vector<DisplayMode>& modes) {
    for (const auto& mode : modes)
        if (display.crtc ? mode.id == display.mode : mode.pixels == display.modeSize) return mode;
    // Nothing in the list matched, so a mode is made up from the placement, borrowing the scale of
    // the first listed mode.
    return {.id = display.mode, .pixels = display.modeSize, .scale = modes.empty() ? 1 : modes.front().scale};
}

Catalogue readCatalogue(const std::vector<Output>& outputs, const DisplayEditor& editor, int scale) {
    const Layout layout = editor.layout(outputs);
    Catalogue catalogue;
    for (const Placement& placement : layout.displays) {
        DisplayInfo display;
        auto& modes = catalogue.modes[placement.id];
        // Displays that the editor added bring their own name, modes and scales; those of real
        // outputs come from RandR, and their modes all take the desktop's scale.
        if (const auto added = editor.changes().added.find(placement.id); added != editor.changes().added.end()) {
            display = {.name = added->second.name, .millimeters = added->second.millimeters};
            modes = added->second.modes;
        } else {
            const auto output = std::ranges::find(outputs, placement.id, &Output::id);
            display = describeOutput(*output, output - outputs.begin());
            modes = output->modes;
            for (auto& mode : modes)
                mode.scale = scale;
        }
        display.id = placement.id;
        display.frame = placement.frame;
        display.mode = currentMode(placement, modes);
        display.mirrors = editor.masterOf(placement.id, layout);
        catalogue.displays.push_back(std::move(display));
    }

    // Where none is marked, desktops treat the first display as the main one.
    std::ranges::stable_partition(catalogue.displays,
                                  [&](const auto& display) { return display.id == layout.primary; });
    if (!catalogue.displays.empty()) catalogue.displays.front().main = true;
    return catalogue;
}

} // namespace

// Member order matters: `wayland`, `scale` and `editor` are initialised from `connection`, and
// `editor` also from `keeper`, so those two must stay first.
struct X11Displays::Desktop {
    std::unique_ptr<X11Connection> connection;
    std::optional<Path> keeper;
    const bool wayland = connection->isXwayland();
    const int scale = desktopScale(*connection);
    DisplayEditor editor{*connection, keeper};
    std::optional<X11EventPump> pump;
    std::optional<Catalogue> cached;

    const Catalogue& catalogue() {
        if (!cached) {
            cached = readCatalogue(RandR(*connection).outputs(), editor, scale);
            // Reading the replies may have pulled events into Xlib's own queue, where they no
            // longer make the socket readable. The pump must therefore exist before the first
            // call.
            pump->drainSoon();
        }
        return *cached;
    }
};

std::optional<Path> X11Displays::carriedKeeper() {
    return DisplayKeeper::carried();
}

X11Displays::X11Displays(QueueRef queue, std::optional<Path> keeper) : queue_(std::move(queue)) {
    auto connection = X11Connection::openOrLog("displays: none found");
    if (!connection) return;
    if (!RandR(*connection).isSupported()) {
        logLine("displays: none found: the X server lacks RandR 1.5; use Xorg 1.18 or later");
        return;
    }
    RandR(*connection).watch();
    desktop_.reset(new Desktop{std::move(connection), std::move(keeper)});
    if (desktop_->wayland)
        logLine("displays: a Wayland desktop lets no display be added, captured or sent input; log in with Xorg");

    desktop_->pump.emplace(*desktop_->connection, queue_, [this](const XEvent& event) {
        if (RandR(*desktop_->connection).announcesChange(event.type)) layoutChanged();
    });
    // The baseline for later comparisons. It comes after the pump is in place, because building
    // the catalogue uses it.
    announced_ = list();
}

X11Displays::~X11Displays() = default;

void X11Displays::layoutChanged() {
    desktop_->cached.reset();
    // One change brings a burst of events.
    announcement_ = queue_->after(0s, [this] {
        // Both calls to `list()` read one catalogue, which the first of them rebuilds, so this
        // sets the old list against the new. A repeated run finds them equal and emits nothing.
        if (std::exchange(announced_, list()) != list()) changed_.emit();
    });
}

template <class Edit>
auto X11Displays::edit(Edit edit) {
    if (!desktop_) throw DisplayError("no X server with RandR");
    // Comes before the edit so that it also holds when the edit throws; the comparison is only
    // queued and looks at the layout later.
    layoutChanged();
    try {
        return edit(desktop_->editor);
    } catch (const X11Error& error) {
        throw DisplayError(error.what());
    }
}

std::vector<DisplayInfo> X11Displays::list() const {
    return desktop_ ? desktop_->catalogue().displays : std::vector<DisplayInfo>{};
}

std::vector<DisplayMode> X11Displays::modes(DisplayID display) const {
    return find(display) ? desktop_->catalogue().modes.at(display) : std::vector<DisplayMode>{};
}

void X11Displays::setMode(DisplayID display, const DisplayMode& mode) {
    edit([&](DisplayEditor& editor) { editor.setMode(display, mode); });
}

void X11Displays::setMirror(DisplayID display, std::optional<DisplayID> master) {
    edit([&](DisplayEditor& editor) { master ? editor.mirror(display, *master) : editor.unmirror(display); });
}

void X11Displays::setMain(DisplayID display) {
    edit([&](DisplayEditor& editor) { editor.setMain(display); });
}

bool X11Displays::canAddVirtual() const {
    return desktop_ && !desktop_->wayland;
}

void X11Displays::addVirtual(const VirtualDisplayRequest& request, Added done) {
    DisplayID added = 0;
    try {
        added = edit([&](DisplayEditor& editor) { return editor.add(request); });
    } catch (const DisplayError&) {
        return done(std::nullopt, std::current_exception());
    }
    // Outside the `try`, so that a `DisplayError` thrown by `done` itself does not lead to a
    // second call.
    done(added, nullptr);
}

void X11Displays::removeVirtual(DisplayID display) {
    // Without a desktop this does nothing, where the other edits throw.
    if (desktop_) edit([&](DisplayEditor& editor) { editor.remove(display); });
}

} // namespace lumivar::platform
