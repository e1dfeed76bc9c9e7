/*
 * Models a desktop as a plain list of displays that the test can edit and the code under test can
 * change through the platform interface. Changes take effect in the list immediately, but
 * subscribers hear of them only through a separate announcement. Answers to virtual display
 * requests can be held back and released later, which lets a test act between a request and its
 * completion.
 */
#pragma once

#include "Platform/displays/Displays.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace lumivar::test {

/// A desktop that starts with one built-in panel. Link `platform_displays`.
class FakeDisplays final : public platform::Displays {
public:
    static constexpr platform::DisplayID panel = 1;

    std::vector<platform::DisplayInfo> displays;
    std::map<platform::DisplayID, std::vector<platform::DisplayMode>> modesOf;
    std::vector<platform::VirtualDisplayRequest> requests;
    bool offersVirtual = true;
    /// While set, every change throws it as a `DisplayError`.
    std::optional<std::string> refusal;
    int modeSwitches = 0;

    FakeDisplays() {
        // The first id given out is `panel`, because `nextID_` starts there.
        auto& first =
            plugIn("Built-in Display", {{.id = 1, .pixels = {1920, 1080}, .refreshRate = 60, .native = true}});
        first.builtIn = first.main = true;
    }

    /// Adds a display, in its first mode, to the right of the others.
    platform::DisplayInfo& plugIn(std::string name, std::vector<platform::DisplayMode> modes) {
        // The new frame starts at the furthest right edge so far: beside the 1920 wide panel
        // alone, the next display gets x = 1920.
        int right = 0;
        for (const auto& display : displays)
            right = std::max(right, display.frame.right());
        const auto id = nextID_++;
        modesOf[id] = modes;
        // The returned reference points into the vector, so it holds only until a display is added
        // or removed.
        return displays.emplace_back(platform::DisplayInfo{.id = id,
                                                           .name = std::move(name),
                                                           .frame = Rect::of(modes.at(0).pixels).translated(right, 0),
                                                           .mode = modes.at(0),
                                                           .identity = {.unit = id}});
    }

    /// Changes are announced only when the test says so.
    void announceChange() { changed_.emit(); }

    std::vector<platform::DisplayInfo> list() const override { return displays; }

    std::vector<platform::DisplayMode> modes(platform::DisplayID id) const override {
        // `removeVirtual` leaves the entry in `modesOf`, so the map alone can't tell whether a
        // display is still there.
        return find(id) ? modesOf.at(id) : std::vector<platform::DisplayMode>{};
    }

    void setMode(platform::DisplayID id, const platform::DisplayMode& mode) override {
        auto& display = changing(id);
        display.mode = mode;
        // The display keeps its origin and the others stay where they are, so a panel that shrinks
        // from 1920 to 1280 wide leaves a gap before a neighbour at x = 1920.
        display.frame = Rect::of(mode.pixels).translated(display.frame.x, display.frame.y);
        ++modeSwitches;
    }

    /// At once, unless `switchesLater` holds the switch back until `finishSwitching`.
    void setVirtualMode(platform::DisplayID id, const platform::DisplayMode& mode, Switched done) override {
        if (!switchesLater) return Displays::setVirtualMode(id, mode, std::move(done));
        unfinishedSwitches_.push_back([this, id, mode, done] { Displays::setVirtualMode(id, mode, done); });
    }

    bool switchesLater = false;
    void finishSwitching() {
        // The list is emptied before the callbacks run, so a switch that one of them requests
        // waits for the next call.
        for (const auto& finish : std::exchange(unfinishedSwitches_, {}))
            finish();
    }

    void setMirror(platform::DisplayID id, std::optional<platform::DisplayID> master) override {
        changing(id).mirrors = master;
    }

    void setMain(platform::DisplayID id) override {
        // Called for its check alone: a refusal or an unknown id throws here, before any `main`
        // flag has changed.
        changing(id);
        for (auto& display : displays)
            display.main = display.id == id;
    }

    bool canAddVirtual() const override { return offersVirtual; }

    /// At once, unless `addsLater` holds the answer back until `finishAdding`, as a desktop that takes its time does.
    void addVirtual(const platform::VirtualDisplayRequest& request, Added done) override {
        // A refusal reaches the caller through `done` rather than as a thrown error, and the
        // request isn't recorded.
        if (refusal) return done(std::nullopt, std::make_exception_ptr(platform::DisplayError(*refusal)));
        requests.push_back(request);
        std::vector<platform::DisplayMode> modes;
        // Mode ids count from 1, as the size is read before the mode is added: two sizes get the
        // ids 1 and 2.
        for (const Size size : request.modes)
            modes.push_back({static_cast<std::uint32_t>(modes.size() + 1), size, request.scale, request.refreshRate});
        // The display is in the list from here on, even when the answer is held back. At least one
        // mode is needed, because `plugIn` takes the first.
        const auto id = plugIn(request.name, modes).id;
        if (!addsLater) return done(id, nullptr);
        unfinished_.push_back([id, done = std::move(done)] { done(id, nullptr); });
    }

    bool addsLater = false;
    /// Answers the additions held back, in order.
    void finishAdding() {
        for (const auto& finish : std::exchange(unfinished_, {}))
            finish();
    }

    void removeVirtual(platform::DisplayID id) override {
        // An unlisted id is ignored, and a removed one isn't given out again.
        std::erase_if(displays, [&](const auto& display) { return display.id == id; });
    }

private:
    platform::DisplayInfo& changing(platform::DisplayID id) {
        const auto found = std::ranges::find(displays, id, &platform::DisplayInfo::id);
        if (refusal || found == displays.end()) throw platform::DisplayError(refusal.value_or("no such display"));
        return *found;
    }

    platform::DisplayID nextID_ = panel;
    std::vector<std::function<void()>> unfinished_;
    std::vector<std::function<void()>> unfinishedSwitches_;
};

} // namespace lumivar::test
