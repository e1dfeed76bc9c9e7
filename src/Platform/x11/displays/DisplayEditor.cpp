/*
 * Edits the desktop as values: the public operations hand a closure to change(), which runs it on
 * copies of the current layout and of the recorded changes, lets applyLayout() make the difference
 * real, and then adopts and journals the copy. The record holds what undoing needs, such as
 * original placements, the layout before mirroring and the replaced main display. Undoing goes the
 * same way through tryChange(), which logs a failure instead of passing it on. Added displays also
 * own modes and a monitor on the server, so remove() cleans those up after the layout change.
 */
#include "Platform/x11/displays/DisplayEditor.h"

#include "Base/Log.h"
#include "Platform/x11/displays/RandRTransaction.h"
#include "Platform/x11/displays/WindowRescue.h"

#include <fmt/format.h>

#include <algorithm>

#include <X11/extensions/Xrandr.h>

namespace lumivar::platform {
namespace {

/// Part of a monitor's name comes from the peer, and the server never forgets an atom.
constexpr std::size_t longestName = 100;

// Thrown from inside an edit, the error leaves both desktop and record as they were, since
// change() has applied nothing by then.
Placement& required(Layout& layout, DisplayID id) {
    auto* display = layout.find(id);
    if (!display) throw DisplayError(fmt::format("display {} is not on the desktop", id));
    return *display;
}

// Equal top-left corners count as mirroring, whatever the sizes. A null on either side gives
// false, so results of find() can be passed straight in.
bool shareOrigin(const Placement* a, const Placement* b) {
    return a && b && a->frame.origin() == b->frame.origin();
}

/// Outputs that are switched off and that no monitor waits behind, the likeliest to take a mode first.
std::vector<Output> spares(std::vector<Output> outputs) {
    std::erase_if(outputs, [](const Output& output) {
        const bool vacant = output.isSoftware() || !(output.connected || output.edid || output.builtIn());
        // An output that is switched on has a freeCrtc of 0, so this drops the ones in use as
        // well.
        return !vacant || !output.freeCrtc;
    });
    // Software outputs come first, and the server's order is kept within both groups.
    std::ranges::stable_partition(outputs, &Output::isSoftware);
    return outputs;
}

// Of `wanted.frame` just the size is used, so going back to an original placement does not bring
// back its position.
void switchMode(Layout& layout, const DisplayChanges& changes, DisplayID id, const Placement& wanted) {
    Placement& display = required(layout, id);
    // A monitor without a CRTC keeps mode 0 and changes in size alone.
    if (display.crtc) display.mode = wanted.mode;
    display.modeSize = wanted.modeSize;
    layout.resize(id, wanted.frame.size());
    // A follower still in the same place takes the new frame but keeps its own mode, and the
    // transaction scales one to the other: a follower in 1920x1080 whose master goes to 1280x720
    // is scaled by 2/3. One that has been moved away since is left alone.
    for (const auto& [follower, mirroring] : changes.mirroring)
        if (mirroring.master == id && shareOrigin(layout.find(follower), &display))
            layout.find(follower)->frame = display.frame;
}

// The record goes in any case, but the display is moved only if it still lies on its master;
// otherwise somebody has rearranged it since.
void endMirroring(Layout& layout, DisplayChanges& changes, DisplayID id) {
    const auto record = changes.mirroring.extract(id);
    if (record && shareOrigin(layout.find(id), layout.find(record.mapped().master)))
        layout.separate(id, record.mapped().before);
}

// If main display 66 was replaced by 70, the record is {70: 66}, and giving back 70 makes 66 the
// main one again, or none if 66 has gone. When 70 no longer leads, just the record goes.
void giveBackMain(Layout& layout, DisplayChanges& changes, DisplayID id) {
    const auto record = changes.madeMain.extract(id);
    if (layout.primary == id) layout.primary = record && layout.find(record.mapped()) ? record.mapped() : 0;
}

/// The displays of `before` that are still there, the main one first, since it takes the windows of one that went.
std::vector<WindowRescue::Stay> staying(const Layout& before, Layout after) {
    std::ranges::stable_partition(after.displays,
                                  [&](const Placement& display) { return display.id == after.primary; });
    std::vector<WindowRescue::Stay> displays;
    for (const Placement& display : after.displays)
        if (const Placement* earlier = before.find(display.id))
            displays.push_back({.before = earlier->frame, .after = display.frame});
    return displays;
}

// A copy of the keys, because the loops over it take entries out of the map.
template <class Map>
std::vector<DisplayID> keysOf(const Map& map) {
    std::vector<DisplayID> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

} // namespace

// Members are initialised in the order of the class, so journal_ has its token before keeper_ asks
// for it.
DisplayEditor::DisplayEditor(X11Connection& connection, std::optional<Path> keeper)
    : connection_(connection), randr_(connection), journal_(connection), keeper_(std::move(keeper), journal_.token()) {
    // Each abandoned record takes the place of this object's own changes, so that undoAll() can
    // treat it as such; it leaves changes_ empty for the next one.
    for (auto& leftovers : journal_.takeAbandoned()) {
        logLine("displays: undoing what an earlier run left behind");
        changes_ = std::move(leftovers);
        undoAll();
    }
}

Layout DisplayEditor::layout(const std::vector<Output>& outputs) const {
    Layout layout{.primary = randr_.primary()};
    for (const auto& output : outputs)
        if (output.placement) layout.displays.push_back(*output.placement);
    for (const auto& [id, added] : changes_.added) {
        // A monitor without an output is not among `outputs`, so its frame is asked for by id. One
        // that has gone from the server has no frame and stays out of the layout.
        if (const auto frame = RandR::isMonitor(id) ? randr_.frameOf(id) : std::nullopt)
            layout.displays.push_back({.id = id, .frame = *frame, .modeSize = frame->size()});
        // An added output is in the list already but lacks its monitor's atom and size, which are
        // known from the record alone. Without the atom, the transaction would neither set nor
        // delete its monitor.
        if (auto* display = layout.find(id)) {
            display->monitor = added.monitor;
            display->millimeters = added.millimeters;
        }
    }
    return layout;
}

// A recorded mirroring at the same place decides first, and it also names the master for a third
// display lying there. An id that is not in the layout gets no master, since `leader` and
// `display` both stay null.
std::optional<DisplayID> DisplayEditor::masterOf(DisplayID id, const Layout& layout) const {
    const Placement* display = layout.find(id);
    for (const auto& [follower, mirroring] : changes_.mirroring) {
        if (!shareOrigin(layout.find(follower), display) || !shareOrigin(layout.find(mirroring.master), display))
            continue;
        return mirroring.master == id ? std::nullopt : std::optional(mirroring.master);
    }
    // X knows no masters, only displays in the same place. Of those that others put there, the main or first one leads.
    const Placement* leader = nullptr;
    // With 66 and 67 in one place and 67 the main display, 67 leads: the answer is 67 for 66 and
    // nothing for 67.
    for (const auto& other : layout.displays)
        if (shareOrigin(&other, display) && (!leader || other.id == layout.primary)) leader = &other;
    return leader == display ? std::nullopt : std::optional(leader->id);
}

// The order matters: if `edit` or applyLayout() throws, changes_ and the journal still describe
// the desktop as it was. The record is written even when the layout stayed the same, because an
// edit may alter the record alone.
void DisplayEditor::change(const std::function<void(Layout&, DisplayChanges&)>& edit) {
    const Layout before = layout();
    Layout after = before;
    DisplayChanges changes = changes_;
    edit(after, changes);
    // An edit that moves nothing must not close gaps that were there before.
    if (after != before) after.closeGaps();
    applyLayout(connection_, before, after);
    changes_ = std::move(changes);
    journal_.write(changes_);
    if (!changes_.empty()) keeper_.start();
}

// After a failure changes_ is unchanged, so remove() and undoAll() drop their entries themselves
// afterwards.
void DisplayEditor::tryChange(const std::function<void(Layout&, DisplayChanges&)>& edit) {
    try {
        change(edit);
    } catch (const std::runtime_error& error) {
        logLine(fmt::format("displays: could not undo a change ({})", error.what()));
    }
}

void DisplayEditor::setMode(DisplayID id, const DisplayMode& mode) {
    change([&](Layout& layout, DisplayChanges& changes) {
        // An added display has no original mode to return to, since undoing removes it.
        if (!changes.added.contains(id)) {
            // try_emplace keeps the first original. Going from mode 70 to 71 and then 72 leaves 70
            // as the original and 72 as the mode; choosing 70 again restores the whole placement
            // and ends the record.
            auto& switched = changes.switched.try_emplace(id, required(layout, id)).first->second;
            switched.mode = mode.id;
            if (switched.original.mode == mode.id) {
                // Back to its own size, which differs from the mode's where the user has it scaled.
                switchMode(layout, changes, id, switched.original);
                // Erased last, because switchMode() reads the original out of this entry.
                changes.switched.erase(id);
                return;
            }
        }
        switchMode(layout, changes, id, {.frame = Rect::of(mode.pixels), .mode = mode.id, .modeSize = mode.pixels});
    });
}

void DisplayEditor::mirror(DisplayID id, DisplayID master) {
    change([&](Layout& layout, DisplayChanges& changes) {
        // The layout is stored before the frame changes below. Mirroring again with another master
        // replaces just the master, so unmirroring returns to the arrangement before the first
        // one.
        changes.mirroring.try_emplace(id, master, layout).first->second.master = master;
        required(layout, id).frame = required(layout, master).frame;
    });
}

void DisplayEditor::unmirror(DisplayID id) {
    change([&](Layout& layout, DisplayChanges& changes) {
        if (changes.mirroring.contains(id))
            endMirroring(layout, changes, id);
        else if (masterOf(id, layout))
            layout.separate(id, {});
    });
}

void DisplayEditor::setMain(DisplayID id) {
    change([&](Layout& layout, DisplayChanges& changes) {
        // Called for its exception alone.
        required(layout, id);
        if (layout.primary == id) return;
        // The record passes along the chain: with 66 as main, choosing 67 gives {67: 66}, and then
        // choosing 68 gives {68: 66}, so undoing leads back to 66 and not to 67.
        const auto replaced = changes.madeMain.extract(layout.primary);
        changes.madeMain[id] = replaced ? replaced.mapped() : layout.primary;
        layout.primary = id;
    });
}

// Creates the modes and the atom on the server but places nothing. The first requested size must
// fit, which guarantees that `modes` is not empty and that place() finds that size at its front;
// later sizes that do not fit are skipped.
DisplayChanges::Added DisplayEditor::prepare(const VirtualDisplayRequest& request) {
    const Size largest = randr_.largestScreen();
    const auto fits = [&](Size size) {
        return !size.empty() && size.width <= largest.width && size.height <= largest.height;
    };
    if (request.modes.empty() || !fits(request.modes.front()))
        throw DisplaySizeError(fmt::format("the X screen holds at most {}x{} pixels", largest.width, largest.height));

    DisplayChanges::Added added{.name = printable(request.name), .millimeters = request.millimeters};
    const auto taken = [&] {
        return std::ranges::any_of(changes_.added, [&](auto& other) { return other.second.monitor == added.monitor; });
    };
    // Two added displays with one atom would share a monitor, so a second "Desk" becomes "Desk 2".
    // The name is cut before the number is appended, so the number survives in a long one.
    for (int copy = 1; !added.monitor || taken(); ++copy) {
        const auto name = added.name.substr(0, longestName) + (copy > 1 ? fmt::format(" {}", copy) : "");
        added.monitor = XInternAtom(connection_.get(), name.c_str(), False);
    }

    for (const Size size : request.modes) {
        if (!fits(size)) continue;
        // The token differs between processes and the counter within one, so two modes of the same
        // size still get different names.
        const auto name = fmt::format("{}x{}-lumivar-{}-{}", size.width, size.height, journal_.token(), ++modesMade_);
        added.modes.push_back({.id = randr_.createMode(name, size, request.refreshRate),
                               .pixels = size,
                               .scale = request.scale,
                               .refreshRate = request.refreshRate});
    }
    return added;
}

// A `crtc` of 0 places a monitor without an output. The record is made in the same edit, so a
// refused layout leaves no entry behind.
void DisplayEditor::place(DisplayID id, std::uint32_t crtc, const DisplayChanges::Added& added) {
    change([&](Layout& layout, DisplayChanges& changes) {
        const DisplayMode& mode = added.modes.front();
        changes.added[id] = added;
        layout.placeAtRight({.id = id,
                             .frame = Rect::of(mode.pixels),
                             .crtc = crtc,
                             .mode = crtc ? mode.id : 0,
                             .modeSize = mode.pixels,
                             .monitor = added.monitor,
                             .millimeters = added.millimeters});
    });
}

// False means that the next candidate may be tried: the layout has been rolled back and the modes
// withdrawn, but they still exist for another output. Withdrawing one that was never offered does
// no harm, as its error is dropped.
bool DisplayEditor::addOnOutput(const Output& output, const DisplayChanges::Added& added) {
    try {
        for (const auto& mode : added.modes)
            randr_.offerMode(output.id, mode.id);
        place(output.id, output.freeCrtc, added);
        return true;
    } catch (const X11Error&) {
        for (const auto& mode : added.modes)
            randr_.withdrawMode(output.id, mode.id);
        return false;
    }
}

DisplayID DisplayEditor::add(const VirtualDisplayRequest& request) {
    const auto added = prepare(request);
    // An added output that was switched off since still has its entry, which a second display on
    // it would overwrite.
    for (const Output& output : spares(randr_.outputs()))
        if (!changes_.added.contains(output.id) && addOnOutput(output, added)) return output.id;

    try {
        place(RandR::idOfMonitor(added.monitor), 0, added);
        return RandR::idOfMonitor(added.monitor);
    } catch (const X11Error& error) {
        // Modes outlast the connection, so those that found no display must be destroyed here.
        for (const auto& mode : added.modes)
            randr_.destroyMode(mode.id);
        throw DisplaySizeError(error.what());
    }
}

void DisplayEditor::remove(DisplayID id) {
    if (!changes_.added.contains(id)) return;
    // Both the layout and the rescue have to be taken while the display is still there.
    const Layout before = layout();
    WindowRescue rescue(connection_);
    tryChange([&](Layout& layout, DisplayChanges& changes) {
        // The loop runs over changes_ while endMirroring() takes entries out of the copy, so the
        // iterators stay valid.
        for (const auto& [follower, mirroring] : changes_.mirroring)
            if (follower == id || mirroring.master == id) endMirroring(layout, changes, follower);
        giveBackMain(layout, changes, id);
        std::erase_if(layout.displays, [&](const Placement& display) { return display.id == id; });
    });

    // Until here the entry was still in the journal that the change above wrote, so if the process
    // dies earlier, a later run finds the display and its modes.
    const auto added = changes_.added.extract(id).mapped();
    // The monitor is still there if the user switched the output off.
    XRRDeleteMonitor(connection_.get(), connection_.root(), added.monitor);
    for (const auto& mode : added.modes) {
        // The server does not destroy a mode that an output still lists, so withdrawing comes
        // first. A monitor without an output has no such list.
        if (!RandR::isMonitor(id)) randr_.withdrawMode(id, mode.id);
        randr_.destroyMode(mode.id);
    }
    journal_.write(changes_);

    // The layout is read anew, so the windows go by what the server really shows, even if the
    // change failed.
    if (const Placement* leaving = before.find(id)) rescue.apply(leaving->frame, staying(before, layout()));
}

void DisplayEditor::undoAll() {
    for (const DisplayID id : keysOf(changes_.added))
        remove(id);
    // remove() has already written the journal, and a process that changed nothing sends no
    // requests here.
    if (changes_.empty()) return;

    tryChange([](Layout& layout, DisplayChanges& changes) {
        for (const DisplayID id : keysOf(changes.mirroring))
            endMirroring(layout, changes, id);
        for (const DisplayID id : keysOf(changes.madeMain))
            giveBackMain(layout, changes, id);
        // A mode that the user has chosen since stays.
        for (const auto& [id, switched] : changes.switched)
            if (const auto* display = layout.find(id); display && display->mode == switched.mode)
                switchMode(layout, changes, id, switched.original);
    });
    // Cleared even if the change failed, so the next abandoned record starts from nothing.
    changes_ = {};
    journal_.write(changes_);
}

} // namespace lumivar::platform
