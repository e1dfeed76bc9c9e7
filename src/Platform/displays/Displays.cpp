/*
 * Answers lookups by scanning a fresh list() for the first match, and supplies the immediate form
 * of a virtual display's mode change.
 */
#include "Platform/displays/Displays.h"

namespace lumivar::platform {
namespace {

template <class Test>
std::optional<DisplayInfo> first(std::vector<DisplayInfo> displays, Test matches) {
    // The vector is this function's own, so the match can be moved out of it.
    for (auto& display : displays)
        if (matches(display)) return std::move(display);
    return std::nullopt;
}

} // namespace

void Displays::setVirtualMode(DisplayID display, const DisplayMode& mode, Switched done) {
    try {
        setMode(display, mode);
    } catch (const DisplayError&) {
        // Only a DisplayError becomes a refusal; other exceptions reach the caller. Success is
        // reported outside the try block, so an error thrown by `done` cannot make it run twice.
        return done(std::current_exception());
    }
    done(nullptr);
}

std::optional<DisplayInfo> Displays::find(DisplayID display) const {
    return first(list(), [&](const DisplayInfo& info) { return info.id == display; });
}

std::optional<DisplayInfo> Displays::main() const {
    return first(list(), [](const DisplayInfo& info) { return info.main; });
}

std::optional<DisplayInfo> Displays::containing(Point point) const {
    // Where frames overlap, as with mirrors, the display listed first wins.
    return first(list(), [&](const DisplayInfo& info) { return info.frame.contains(point); });
}

} // namespace lumivar::platform
