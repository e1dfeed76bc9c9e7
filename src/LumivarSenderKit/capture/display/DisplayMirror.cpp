/*
 * Sets up and undoes mirroring through the desktop's display interface, turning its exceptions
 * into a bool and a stored message. Changes go through one helper, which records the outcome for
 * the caller to read afterwards.
 */
#include "LumivarSenderKit/capture/display/DisplayMirror.h"

#include <algorithm>
#include <utility>

namespace lumivar::sender {
namespace {

using platform::DisplayID;
using platform::DisplayInfo;

// Shared by every object and static call here, so it describes the latest attempt, whoever made
// it; a success clears it.
std::optional<std::string> failure;

template <class Change>
bool attempt(const char* step, Change change) {
    try {
        change();
        failure.reset();
    } catch (const platform::DisplayError& error) {
        failure = std::string(step) + error.what();
    }
    return !failure;
}

} // namespace

void DisplayMirror::restore() {
    // Clearing the flag first makes a second call do nothing, so an explicit restore and the
    // destructor's do not both act.
    if (std::exchange(active_, false)) configure(displays_, source_, std::nullopt);
}

bool DisplayMirror::configure(platform::Displays& displays, DisplayID display, std::optional<DisplayID> master) {
    return attempt("mirror ", [&] { displays.setMirror(display, master); });
}

std::optional<DisplayID> DisplayMirror::partnerDisplay(const platform::Displays& displays, DisplayID virtualDisplay) {
    auto others = displays.list();
    // Leaves out displays that already mirror something other than the virtual one.
    std::erase_if(others, [&](const DisplayInfo& display) {
        return display.id == virtualDisplay || (display.mirrors && display.mirrors != virtualDisplay);
    });
    const auto best = std::ranges::min_element(others, {}, [](const DisplayInfo& display) {
        // The lowest rank wins, and the first listed wins a tie. An external main display (1) is
        // thus chosen over a built-in panel that is not main (2), but one already mirroring the
        // virtual display (0) beats both.
        return display.mirrors ? 0 : display.main ? 1 : display.builtIn ? 2 : 3;
    });
    return best == others.end() ? std::nullopt : std::optional(best->id);
}

bool DisplayMirror::unmirrorAll(platform::Displays& displays, DisplayID virtualDisplay) {
    std::vector<DisplayID> mirroring;
    for (const auto& display : displays.list())
        if (display.mirrors == virtualDisplay) mirroring.push_back(display.id);
    // The virtual display may itself be the one that mirrors.
    if (const auto own = displays.find(virtualDisplay); own && own->mirrors) mirroring.push_back(virtualDisplay);

    for (const DisplayID display : mirroring)
        configure(displays, display, std::nullopt);
    // True means that mirroring was found, even if the desktop refused to undo it.
    return !mirroring.empty();
}

bool DisplayMirror::makeMain(platform::Displays& displays, DisplayID display) {
    if (const auto main = displays.main(); main && main->id == display) return true;
    return attempt("origin ", [&] { displays.setMain(display); });
}

const std::optional<std::string>& DisplayMirror::lastFailure() {
    return failure;
}

} // namespace lumivar::sender
