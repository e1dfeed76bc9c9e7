/*
 * Lists sway's outputs as displays, changes their modes, and adds and removes headless ones.
 * Questions and commands go over one IPC connection and events come in on a second, so that the
 * two do not mix. An event, a mode change or an addition that succeeds leads to refresh, which
 * reads all outputs anew, rebuilds the list and announces it only if it differs. An output is
 * known outside by the number that idOf first gave its name. A missing ipc_ marks sway as gone.
 */
#include "Platform/sway/SwayDisplays.h"

#include "Base/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <system_error>

namespace lumivar::platform {
namespace {

/// sway answers at once; one that has not within this is taken for gone.
constexpr auto patience = std::chrono::seconds(2);

/// The FNV-1a hash of a text: the same for the same monitor in every process, as an identity needs.
std::uint32_t hashed(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    // A text that tells nothing gives 0, not a hash that would look like a real vendor, model or
    // serial.
    return text.empty() || text == "Unknown" ? 0 : hash;
}

bool builtIn(const std::string& name) {
    return name.starts_with("eDP") || name.starts_with("LVDS") || name.starts_with("DSI");
}

// Numbers the modes from 1 in the order of the request: 1920x1080 and 1280x720 become 1 and 2. The
// same request gives the same numbers each time, which refresh relies on to find the mode in use.
std::vector<DisplayMode> requestModes(const VirtualDisplayRequest& request) {
    std::vector<DisplayMode> modes;
    for (const Size& pixels : request.modes)
        modes.push_back({.id = static_cast<std::uint32_t>(modes.size() + 1),
                         .pixels = pixels,
                         .scale = request.scale,
                         .refreshRate = request.refreshRate});
    return modes;
}

std::set<std::string> namesIn(const nlohmann::json& answer) {
    std::set<std::string> names;
    for (const nlohmann::json& entry : answer.is_array() ? answer : nlohmann::json::array())
        if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
            names.insert(entry["name"].get<std::string>());
    return names;
}

} // namespace

const char* const SwayDisplays::notMirrored =
    "sway shows every output's own picture and mirrors none: a display that repeats another cannot be added on sway";
const char* const SwayDisplays::noMain = "sway has no main display, so the added one cannot be made it";

SwayDisplays::SwayDisplays(const Path& socket, QueueRef main) : queue_(std::move(main)) {
    try {
        ipc_.emplace(socket, patience);
        events_.emplace(socket, patience);
        events_->subscribe(nlohmann::json::array({"output"}));
        keeper_.emplace(socket);
    } catch (const std::exception& failure) {
        logLine("sway: no connection to its IPC socket " + socket.string() + " (" + failure.what() +
                "), so no display can be added; is SWAYSOCK the running sway's?");
        ipc_.reset();
        events_.reset();
        return;
    }
    // The subscription is made before the first reading below, so an output that changes in
    // between still brings an event and with it another reading.
    watch_ = std::make_unique<ReadWatch>(events_->descriptor(), queue_, lifetime_.guard([this] { eventArrived(); }));
    refresh();
}

SwayDisplays::~SwayDisplays() {
    // Stops the events first, since the unplugging below would bring more of them while the object
    // is being taken apart.
    watch_.reset();
    for (const auto& [id, ours] : added_)
        unplug(ours.name);
}

void SwayDisplays::eventArrived() {
    try {
        if (events_->receive()) return refresh();
    } catch (const SwayIpcError& failure) {
        logLine(std::string(failure.what()));
    }
    // sway has gone: the keeper has nothing left to do either, and nothing is listed any more.
    logLine("sway: its IPC socket closed; the displays are listed no more");
    // A closed socket stays readable, so a watch left in place would fire again and again.
    watch_.reset();
    ipc_.reset();
    outputs_.clear();
    listed_.clear();
    nameListed();
    queue_->post(lifetime_.guard([this] { changed_.emit(); }));
}

// An output that goes and comes back under the same name gets its old number again, since its
// entry stays; a new name takes the next number.
DisplayID SwayDisplays::idOf(const std::string& output) {
    const auto [found, added] = ids_.try_emplace(output, nextID_);
    if (added) ++nextID_;
    return found->second;
}

void SwayDisplays::refresh() {
    if (!ipc_) return;
    try {
        outputs_ = SwayOutputs::parse(ipc_->ask(SwayIpc::Request::getOutputs));
    } catch (const std::exception& failure) {
        logLine(std::string("sway: the outputs could not be read: ") + failure.what());
        return;
    }
    // sway names no main display, so the output over the layout's origin stands in for it, and the
    // first one if none lies there. With outputs at x 0 and x 1920, both at y 0, the one at 0 is
    // main.
    const auto atOrigin = std::ranges::find_if(outputs_, [](const SwayOutput& o) { return o.rect.contains({0, 0}); });
    const std::string mainName = atOrigin != outputs_.end() ? atOrigin->name
                                 : outputs_.empty()         ? std::string()
                                                            : outputs_.front().name;
    std::vector<DisplayInfo> listed;
    for (const SwayOutput& output : outputs_) {
        DisplayInfo info{
            .id = idOf(output.name),
            .name = output.make == "Unknown" || output.make.empty() ? output.name : output.make + " " + output.model,
            .frame = {output.rect.x, output.rect.y, output.mode.pixels.width, output.mode.pixels.height},
            .mode = output.mode,
            .identity = {.vendor = hashed(output.make), .model = hashed(output.model), .serial = hashed(output.serial)},
            .builtIn = builtIn(output.name),
            .main = output.name == mainName};
        // sway knows nothing of the name and size in millimetres that were asked for, so they come
        // from the request. The mode's number does too, matched by pixels alone, so that it agrees
        // with what modes returns.
        if (const auto ours = added_.find(info.id); ours != added_.end()) {
            info.name = ours->second.request.name;
            info.millimeters = ours->second.request.millimeters;
            for (const DisplayMode& mode : requestModes(ours->second.request))
                if (mode.pixels == info.mode.pixels) info.mode.id = mode.id;
        }
        if (info.main)
            listed.insert(listed.begin(), std::move(info));
        else
            listed.push_back(std::move(info));
    }
    // Comes after the loop, which has given every output its number, and before the early return,
    // so that the names follow outputs_ even when the list is unchanged.
    nameListed();
    // A command of our own is followed by a refresh at once and by sway's event later; the second
    // reading finds the same list and stays quiet.
    if (listed == listed_) return;
    listed_ = std::move(listed);
    queue_->post(lifetime_.guard([this] { changed_.emit(); }));
}

std::optional<std::string> SwayDisplays::outputName(DisplayID display) const {
    // Guards names_ alone; the other tables are used without a lock. The name is returned as a
    // copy, because the map may be replaced as soon as the lock is gone.
    const std::lock_guard lock(namesMutex_);
    const auto found = names_.find(display);
    if (found == names_.end()) return std::nullopt;
    return found->second;
}

void SwayDisplays::nameListed() {
    // Built before the lock is taken, so that a reader waits only while the finished map is moved
    // in. Each output must have been through idOf already, or `at` throws.
    std::map<DisplayID, std::string> names;
    for (const SwayOutput& output : outputs_)
        names.emplace(ids_.at(output.name), output.name);
    const std::lock_guard lock(namesMutex_);
    names_ = std::move(names);
}

std::vector<DisplayMode> SwayDisplays::modes(DisplayID display) const {
    if (const auto ours = added_.find(display); ours != added_.end()) return requestModes(ours->second.request);
    const auto name = outputName(display);
    const auto output =
        std::ranges::find_if(outputs_, [&](const SwayOutput& candidate) { return name && candidate.name == *name; });
    if (output == outputs_.end()) return {};
    // An output without a list of modes still offers the one it is in; an unknown display has
    // returned an empty list above.
    if (!output->modes.empty()) return output->modes;
    return {output->mode};
}

void SwayDisplays::setMode(DisplayID display, const DisplayMode& mode) {
    const auto name = outputName(display);
    if (!ipc_ || !name) throw DisplayError(fmt::format("sway: no output is display {}", display));
    const bool ours = added_.contains(display);
    DisplayMode wanted = mode;
    // An added display keeps the scale of its request, whatever scale the caller's mode carries.
    if (ours) wanted.scale = added_.at(display).request.scale;
    try {
        // A refusal by sway is reported as a matter of the size, a failing socket as a general
        // error.
        ipc_->run(SwayOutputs::modeCommand(*name, wanted, ours));
    } catch (const SwayIpcError& refusal) {
        throw DisplaySizeError(refusal.what());
    } catch (const std::system_error& failure) {
        throw DisplayError(std::string("sway: ") + failure.what());
    }
    refresh();
}

void SwayDisplays::setMirror(DisplayID, std::optional<DisplayID> master) {
    // Ending a mirror needs no work, as there is none, so a call without a master succeeds.
    if (master) throw DisplayError(notMirrored);
}

void SwayDisplays::setMain(DisplayID display) {
    const auto current = main();
    // Asking for the display that is main already succeeds and changes nothing.
    if (!current || current->id != display) throw DisplayError(noMain);
}

void SwayDisplays::addVirtual(const VirtualDisplayRequest& request, Added done) {
    if (!canAddVirtual()) return done(std::nullopt, std::make_exception_ptr(DisplayError("sway: no IPC socket")));
    if (request.modes.empty())
        return done(std::nullopt, std::make_exception_ptr(DisplaySizeError("sway: a display with no size")));
    std::string name;
    try {
        // The new output's name is found by comparing the lists from before and after: with eDP-1
        // and HEADLESS-1 before, and HEADLESS-2 besides them after, it is HEADLESS-2.
        const std::set<std::string> before = namesIn(ipc_->ask(SwayIpc::Request::getOutputs));
        ipc_->run("create_output");
        for (const std::string& now : namesIn(ipc_->ask(SwayIpc::Request::getOutputs)))
            if (!before.contains(now) && now.starts_with("HEADLESS-")) name = now;
        if (name.empty()) throw SwayIpcError("sway: create_output made no output that we can find");
        // Held before the output is set up, so that the keeper knows of it if anything later goes
        // wrong.
        keeper_->hold(name);
    } catch (const std::exception& failure) {
        if (!name.empty()) unplug(name);
        return done(std::nullopt, std::make_exception_ptr(DisplayError(failure.what())));
    }
    const DisplayID id = idOf(name);
    std::vector<SwayOutput> others = outputs_;
    // An output must not be placed with regard to itself, should the list hold it already.
    std::erase_if(others, [&](const SwayOutput& output) { return output.name == name; });
    const Point place = SwayOutputs::rightOf(others);
    try {
        ipc_->run(SwayOutputs::modeCommand(name, requestModes(request).front(), true) +
                  fmt::format(" position {} {}", place.x, place.y));
    } catch (const std::exception& refusal) {
        unplug(name);
        return done(std::nullopt, std::make_exception_ptr(DisplaySizeError(refusal.what())));
    }
    // Entered before the refresh, which would otherwise list the display under sway's own name and
    // without the request's modes.
    added_.emplace(id, Ours{name, request});
    refresh();
    done(id, nullptr);
}

void SwayDisplays::removeVirtual(DisplayID display) {
    const auto ours = added_.find(display);
    if (ours == added_.end()) return;
    const std::string name = ours->second.name;
    added_.erase(ours);
    // Taken out of the tables by hand, so the display is gone from them when this returns. The
    // event that follows the unplugging then finds nothing new, and announces nothing unless
    // something else changed.
    std::erase_if(listed_, [&](const DisplayInfo& info) { return info.id == display; });
    std::erase_if(outputs_, [&](const SwayOutput& output) { return output.name == name; });
    nameListed();
    unplug(name);
}

void SwayDisplays::unplug(const std::string& output) {
    try {
        if (ipc_) ipc_->run("output " + output + " unplug");
    } catch (const std::exception& failure) {
        // The keeper tries again when this process ends.
        logLine(std::string("sway: ") + failure.what());
        return;
    }
    // Reached only when the command did not fail; after a failure the keeper still holds the name.
    // No standard exception leaves this method, which matters because the destructor calls it.
    if (keeper_) keeper_->forget(output);
}

} // namespace lumivar::platform
