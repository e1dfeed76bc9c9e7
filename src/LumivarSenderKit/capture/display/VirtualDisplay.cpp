/*
 * Adds a virtual display to the desktop, switches its mode and removes it when the object that
 * stands for it is destroyed. Settings become a request in pixels, the desktop answers through a
 * callback, and a success yields a shared object while a refusal becomes an error with text for
 * the user. Size and position are looked up afresh on each call, because the desktop can change or
 * drop the display in the meantime.
 */
#include "LumivarSenderKit/capture/display/VirtualDisplay.h"

#include "Base/Log.h"
#include "Base/Saturate.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace lumivar::sender {
namespace {

using Kind = VirtualDisplayError::Kind;

std::string describe(Kind kind) {
    const std::string& name = Product::name();
    switch (kind) {
    case Kind::create:
        return L10n::t(fmt::format("The desktop did not let {0} add the display. Log out and in again; if it stays, "
                                   "the desktop lacks what {0} needs: RandR 1.5 on Xorg, Mutter's screen cast on GNOME",
                                   name),
                       fmt::format("데스크톱이 {0}의 디스플레이 추가를 허용하지 않았습니다. 로그아웃했다가 다시 "
                                   "로그인하고, 계속되면 데스크톱에 {0}에 필요한 기능이 없는 것입니다: Xorg에서는 "
                                   "RandR 1.5, GNOME에서는 Mutter의 화면 캐스트",
                                   name));
    case Kind::settings:
        return L10n::t("The desktop did not take the display's sizes: on Xorg, raise the X screen's largest size "
                       "(Virtual in xorg.conf) and restart X; on GNOME, log out and in again",
                       "데스크톱이 디스플레이 크기를 받아들이지 않았습니다. Xorg에서는 X 화면의 최대 크기(xorg.conf의 "
                       "Virtual)를 늘리고 X를 다시 시작하고, GNOME에서는 로그아웃했다가 다시 로그인하세요");
    case Kind::mode:
        return L10n::t("No display size matches the receiver's panel", "수신기 패널에 맞는 디스플레이 크기가 없습니다");
    case Kind::unavailable: break;
    }
    // Reached for a desktop that cannot add displays at all; the other kinds have returned by now.
    return L10n::t(fmt::format("{0} adds its display only on an Xorg or a GNOME desktop, and this one lets it add "
                               "none: log in to an Xorg or a GNOME session and connect again",
                               name),
                   fmt::format("{0}은(는) Xorg 또는 GNOME 데스크톱에서만 디스플레이를 추가하는데 이 데스크톱에서는 "
                               "추가할 수 없습니다. Xorg 또는 GNOME 세션으로 로그인한 뒤 다시 연결하세요",
                               name));
}

int scaleOf(bool hiDPI) {
    return hiDPI ? 2 : 1;
}

platform::VirtualDisplayRequest requestFor(const VirtualDisplay::Settings& settings) {
    const int scale = scaleOf(settings.hiDPI);
    platform::VirtualDisplayRequest request{.name = settings.name,
                                            .scale = scale,
                                            .millimeters = toSize(settings.millimeters),
                                            .refreshRate = settings.refresh};
    // Modes are given in points and requested in pixels: 1280 by 800 at scale 2 becomes 2560 by
    // 1600.
    for (const PixelSize points : settings.modes)
        request.modes.push_back(toSize(VirtualDisplay::roundedPixels(points.width, points.height, scale)));
    // A display here cannot be without a mode, so one that is offered none shows the stream's size.
    if (request.modes.empty()) request.modes.push_back(toSize(settings.streamPixels));
    // Starting in the size that is most likely to stay spares the desktop a second rearrangement.
    std::ranges::stable_partition(request.modes, [&](Size size) { return size == toSize(settings.streamPixels); });
    // If no mode equals the stream's size, the order stays as the settings gave it.
    return request;
}

// The precise cause goes to the log only; the error carries just the general text for its kind.
VirtualDisplayError failure(Kind kind, std::string_view cause) {
    logLine(fmt::format("[sender] no virtual display: {}", cause));
    return VirtualDisplayError(kind);
}

} // namespace

VirtualDisplayError::VirtualDisplayError(Kind kind) : std::runtime_error(describe(kind)), kind_(kind) {}

void VirtualDisplay::add(platform::Displays& displays, Settings settings, Added done) {
    // This refusal reaches the callback before the function returns, so callers must be ready for
    // it to run inside their own call.
    if (!displays.canAddVirtual()) return done(nullptr, failure(Kind::unavailable, "this desktop offers none"));
    // Built before the settings are moved into the closure below. That closure keeps a reference
    // to the displays, which must therefore outlive the pending request.
    const auto request = requestFor(settings);
    displays.addVirtual(request, [&displays, settings = std::move(settings), done = std::move(done)](
                                     std::optional<platform::DisplayID> display, std::exception_ptr refusal) {
        if (display) return done(std::make_shared<VirtualDisplay>(displays, settings, *display), std::nullopt);
        try {
            // Rethrowing is how the stored exception's type is found out. It needs a non-null
            // pointer, so an answer without a display must bring a refusal.
            std::rethrow_exception(refusal);
        } catch (const platform::DisplaySizeError& error) {
            // Listed ahead of the general display error, so that a refused size gets its own
            // advice.
            done(nullptr, failure(Kind::settings, error.what()));
        } catch (const platform::DisplayError& error) {
            done(nullptr, failure(Kind::create, error.what()));
        }
    });
}

VirtualDisplay::VirtualDisplay(platform::Displays& displays, Settings settings, platform::DisplayID display)
    : displays_(displays), settings_(std::move(settings)), displayID_(display) {}

VirtualDisplay::~VirtualDisplay() {
    // Removal is tied to the object's lifetime, so the display stays for as long as anyone shares
    // ownership of it.
    displays_.removeVirtual(displayID_);
}

std::optional<std::size_t> VirtualDisplay::pickMode(const std::vector<ModeInfo>& modes, PixelSize points, bool hiDPI) {
    // An exact pixel width outranks everything else. Among exact modes the higher refresh rate
    // wins, among the others the greater width. For 1280 by 800 points in HiDPI, 2560 pixels at
    // 120 Hz beats 2560 at 60, and both beat 1280 at 144. As exactness is compared first, a rate
    // is never weighed against a width.
    const auto merit = [&](const ModeInfo& mode) {
        const bool exact = mode.pixels.width == points.width * scaleOf(hiDPI);
        return std::pair(exact, exact ? mode.refreshRate : mode.pixels.width);
    };
    std::optional<std::size_t> best;
    // Only modes with the requested size in points compete, and the strict comparison keeps the
    // earlier of two equals. With no match the result is empty.
    for (std::size_t index = 0; index < modes.size(); ++index)
        if (toPixelSize(modes[index].points()) == points && (!best || merit(modes[index]) > merit(modes[*best])))
            best = index;
    return best;
}

PixelSize VirtualDisplay::roundedPixels(double width, double height, double scale) {
    // Halves round away from zero, so 683.5 at scale 1 gives 684, and values too large for the
    // type are clamped.
    return {saturate<std::int64_t>(std::round(width * scale)), saturate<std::int64_t>(std::round(height * scale))};
}

Rect VirtualDisplay::bounds() const {
    const auto display = displays_.find(displayID_);
    // An empty rectangle means that the display is gone.
    return display ? display->frame : Rect{};
}

std::optional<PixelSize> VirtualDisplay::points() const {
    const auto display = displays_.find(displayID_);
    return display ? std::optional(toPixelSize(display->mode.points())) : std::nullopt;
}

void VirtualDisplay::setMode(PixelSize points, Switched done) {
    const auto modes = displays_.modes(displayID_);
    const auto index = pickMode(modes, points, settings_.hiDPI);
    // No match, or a mode that is already set, is answered at once, without asking the desktop for
    // a change.
    if (!index) return done(false);
    if (const auto display = displays_.find(displayID_); display && display->mode.id == modes[*index].id)
        return done(true);
    // The closure holds only the callback and not this object, so the answer may arrive after the
    // object is destroyed. A null exception means success.
    displays_.setVirtualMode(displayID_, modes[*index],
                             [done = std::move(done)](std::exception_ptr refusal) { done(!refusal); });
}

} // namespace lumivar::sender
