/*
 * Reads and sets the panel's brightness through the step counts in the kernel's backlight files.
 * Reading and setting both pick the device folder afresh, then convert between its steps and the 0
 * to 1 scale with that device's maximum. Setting writes the file first and asks logind over the
 * system bus when the write fails. The bus connection is made at the first such failure and kept
 * for later ones.
 */
#include "Platform/backlight/SysfsBacklight.h"

#include "Base/Log.h"
#include "Base/Saturate.h"
#include "Platform/dbus/Bus.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <tuple>

namespace lumivar::platform {

namespace {

constexpr BusObject ownSession{"org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
                               "org.freedesktop.login1.Session"};

/// One panel may have several controls; the kernel's documentation ranks them in this order.
constexpr std::array<std::string_view, 3> typesByPreference{"firmware", "platform", "raw"};

/// Many panels go dark at step 0, and those with very fine steps also just above it.
constexpr std::uint32_t lowestLitPercent = 1;

struct Device {
    Path folder;
    std::uint32_t maximum = 0;
    std::ptrdiff_t rank = 0;
};

std::optional<std::uint32_t> readSteps(const Path& file) {
    const std::string text = readValue(file).value_or("");
    std::uint32_t steps = 0;
    // Parsing stops at the first character that is no digit, so a line break after the number does
    // no harm. Empty text, as from an unreadable file, gives nothing.
    if (std::from_chars(text.data(), text.data() + text.size(), steps).ec != std::errc()) return std::nullopt;
    return steps;
}

/// Looked up each time, as the control changes with the GPU that drives the panel.
std::optional<Device> bestDevice(const Path& folder) {
    std::optional<Device> best;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string type = readValue(entry.path() / "type").value_or("");
        // A type outside the list gets rank 3, behind "raw", so it is still used when nothing
        // better is there.
        const Device device{entry.path(), readSteps(entry.path() / "max_brightness").value_or(0),
                            std::ranges::find(typesByPreference, type) - typesByPreference.begin()};
        // An unreadable maximum counts as 0 too. Skipping it here is what lets level() divide by
        // the maximum.
        if (device.maximum == 0) continue;
        // Equal ranks go to the folder that sorts first, as the order of a directory listing is
        // not fixed.
        if (!best || std::tie(device.rank, device.folder) < std::tie(best->rank, best->folder)) best = device;
    }
    return best;
}

bool writeSteps(const Path& file, std::uint32_t steps) {
    // The flush comes before the stream is tested, so that a write that the kernel refuses counts
    // as a failure.
    return static_cast<bool>(std::ofstream(file) << steps << std::flush);
}

} // namespace

SysfsBacklight::SysfsBacklight(QueueRef main, Path folder) : main_(std::move(main)), folder_(std::move(folder)) {}

SysfsBacklight::~SysfsBacklight() = default;

std::optional<double> SysfsBacklight::level() const {
    const auto device = bestDevice(folder_);
    const auto steps = device ? readSteps(device->folder / "brightness") : std::nullopt;
    if (!steps) return std::nullopt;
    return std::min(1.0, static_cast<double>(*steps) / device->maximum);
}

void SysfsBacklight::setLevel(double level) {
    const auto device = bestDevice(folder_);
    if (!device) return;
    // The division drops the remainder: a maximum of 19200 gives 192 as the lowest step, while one
    // of 15 gives 0, which is raised to 1.
    const std::uint32_t lowest = std::max(1U, device->maximum / 100 * lowestLitPercent);
    const auto steps =
        std::clamp(saturate<std::uint32_t>(std::round(level * device->maximum)), lowest, device->maximum);
    if (!writeSteps(device->folder / "brightness", steps)) setThroughLogind(device->folder, steps);
}

void SysfsBacklight::setThroughLogind(const Path& device, std::uint32_t steps) {
    try {
        if (!bus_) bus_ = std::make_unique<Bus>(Bus::Kind::system, main_);
        bus_->call(ownSession, "SetBrightness", {std::string("backlight"), device.filename().string(), steps});
    } catch (const BusError& error) {
        // Told once for the life of this object, as a moving slider would repeat it at every step.
        if (std::exchange(toldRefusal_, true)) return;
        logLine("brightness: the panel keeps its level (" + std::string(error.what()) +
                "); log in at this computer's own seat, or allow this user to write " +
                (device / "brightness").string());
    }
}

} // namespace lumivar::platform
