#include "LumivarReceiverKit/app/SetupAttendant.h"

#include "LumivarCore/transport/LocalNetworkAccess.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"

#include <array>
#include <fstream>
#include <iterator>

#include <pwd.h>
#include <unistd.h>

namespace lumivar::receiver {
namespace {

/// Only so long after launch does a missing item open the window, and the facts are read every second.
constexpr auto openingTime = 60s;
constexpr auto readingTime = 61s;
constexpr auto readingInterval = 1s;
/// Long enough for the user to see the last item turn done.
constexpr auto closingDelay = 1500ms;
/// A registration that nobody has answered for this long waits for the user's permission.
constexpr auto unansweredAfter = 5s;
/// The kernel answers at once; a test that has not answered by then counts as allowed.
constexpr auto localNetworkWait = 1s;

std::string contentsOf(const char* path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
}

using Access = ReceiverSetup::Access;

/// Nothing asks the user here: a device that can be reached may be used.
Access accessTo(const LentDevice* device) {
    return device && device->available() ? Access::allowed : Access::noDevice;
}

/// Read on a queue that others share, so not from the C library's one static entry.
std::string userName() {
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 4096> strings{};
    ::getpwuid_r(::getuid(), &entry, strings.data(), strings.size(), &found);
    return found && found->pw_name ? found->pw_name : "";
}

} // namespace

SetupAttendant::SetupAttendant(QueueRef main, ReceiverSettings& settings, Sources sources)
    : main_(std::move(main)), settings_(settings), sources_(std::move(sources)), launchedAt_(main_->now()),
      window_(
          *main_, setup_, settings, [this] { read(); }, [this] { userClosed(); }) {
    subscriptions_.push_back(
        setup_.rows().onDidSet([this](const auto&) { main_->post(lifetime_.guard([this] { rowsChanged(); })); }));
}

void SetupAttendant::start() {
    ticks_ = main_->every(readingInterval, [this] {
        if (main_->now() - launchedAt_ < readingTime || window_.isVisible()) read();
    });
    read();
}

void SetupAttendant::read() {
    if (std::exchange(reading_, true)) return;
    // The devices and the display manager's files are read away from the main queue, which they could hold up, and
    // the local network test runs beside them; the second of the two to answer applies the facts.
    struct Reading {
        struct Facts {
            Access microphone;
            Access camera;
            bool automaticLogin;
        };
        std::optional<Facts> facts;
        std::optional<bool> denied;
    };
    const auto reading = std::make_shared<Reading>();
    auto joined = lifetime_.guard([this, reading] {
        if (!reading->facts || !reading->denied) return;
        reading_ = false;
        setup_.update({
            .network = network(*reading->denied),
            .microphone = reading->facts->microphone,
            .camera = reading->facts->camera,
            .openAtLogin = settings_.launchAtLogin(),
            .automaticLogin = reading->facts->automaticLogin,
        });
    });
    sources_.background->post([devices = sources_.devices, main = main_, reading, joined]() mutable {
        const Reading::Facts facts{
            .microphone = accessTo(devices.microphone.get()),
            .camera = accessTo(devices.camera.get()),
            .automaticLogin = ReceiverSetup::logsInAutomatically(contentsOf("/etc/gdm3/daemon.conf"),
                                                                 contentsOf("/etc/lightdm/lightdm.conf"), userName()),
        };
        main->post([reading, joined, facts]() mutable {
            reading->facts = facts;
            joined();
        });
    });
    LocalNetworkAccess::isDenied(sources_.network, LocalNetworkAccess::multicast, localNetworkWait, localNetwork_,
                                 main_, [reading, joined](bool denied) mutable {
                                     reading->denied = denied;
                                     joined();
                                 });
}

ReceiverSetup::Network SetupAttendant::network(bool denied) const {
    using Network = ReceiverSetup::Network;
    using State = Advertiser::Visibility::State;
    const auto visibility = sources_.visibility();
    if (!visibility) return Network::notAdvertised;
    if (denied) return Network::denied;
    switch (visibility->state) {
    case State::waiting: return main_->now() - visibility->since < unansweredAfter ? Network::up : Network::unanswered;
    case State::notAdvertised: return Network::notAdvertised;
    case State::up: return Network::up;
    case State::denied: return Network::denied;
    }
    return Network::notAdvertised;
}

void SetupAttendant::show() {
    mayOpen_ = false;
    openedForSetup_ = false;
    closing_.cancel();
    window_.show();
}

void SetupAttendant::sessionBegan() {
    if (!std::exchange(openedForSetup_, false)) return;
    closing_.cancel();
    window_.close();
}

void SetupAttendant::userClosed() {
    mayOpen_ = false;
    openedForSetup_ = false;
    closing_.cancel();
}

void SetupAttendant::rowsChanged() {
    const auto missing = setup_.missing();
    if (!missing.empty()) {
        closing_.cancel();
        if (!mayOpen_ || main_->now() - launchedAt_ >= openingTime || window_.isVisible() || sources_.hasSession())
            return;
        mayOpen_ = false;
        std::string items;
        for (const auto item : missing)
            items += (items.empty() ? "" : ", ") + std::string(ReceiverSetup::storedText(item));
        receiverLog("Setup: " + items + " missing; the window opens");
        window_.show();
        openedForSetup_ = true;
    } else if (openedForSetup_ && window_.isVisible() && !closing_.pending()) {
        closing_ = main_->after(closingDelay, [this] {
            if (!openedForSetup_) return;
            receiverLog("Setup: all done; the window closes");
            window_.close();
        });
    }
}

} // namespace lumivar::receiver
