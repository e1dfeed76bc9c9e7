/*
 * Keeps the update state that the interface watches and passes requests and reports between it and
 * the engine. `start` begins a check, and the engine answers through `found`, `noneNewer` or
 * `failed`. An installation that would put the computer to sleep is parked in `install_` until
 * `mayInstall` finds that it no longer would.
 */
#include "LumivarSenderKit/app/updates/Updates.h"

#include "LumivarCore/services/Product.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "Platform/mainloop/MainQueue.h"

namespace lumivar::sender {

Updates::Updates(Queue& main) : main_(main) {
    const auto announce = [this](const auto&... fields) {
        (subscriptions_.push_back(fields.onWillSet([this](const auto&) { willChange_.emit(); })), ...);
    };
    announce(available, activity, upToDate, failure, waiting, automaticChecks);
    subscriptions_.push_back(automaticChecks.onDidSet([this](bool on) {
        // The comparison stops an echo: `setEngine` writes the engine's own setting here, which
        // need not go back to it.
        if (engine_ && engine_->automaticallyChecksForUpdates() != on) engine_->setAutomaticallyChecksForUpdates(on);
    }));
}

Updates& Updates::shared() {
    static platform::MainQueue main;
    static Updates updates(main);
    return updates;
}

void Updates::setEngine(UpdateEngine* engine, std::string feedHost) {
    // Replaced before `automaticChecks` is set: with null that turns false, and the handler must
    // not pass this on to the departing engine.
    engine_ = engine;
    feedHost_ = std::move(feedHost);
    automaticChecks.set(engine && engine->automaticallyChecksForUpdates());
}

void Updates::start(bool install) {
    // A version held back in `waiting` counts as busy, so no other check starts meanwhile.
    if (!engine_ || !engine_->canCheckForUpdates() || busy()) return;
    upToDate.set(false);
    failure.set(std::nullopt);
    checking();
    if (install) log("updates: the user asked to install");
    engine_->checkForUpdates(install);
}

void Updates::log(std::string_view text) {
    senderLog(text);
}

void Updates::found(const std::string& version) {
    if (*available != version) log("updates: " + Product::name() + " " + version + " available");
    available.set(version);
    upToDate.set(false);
}

void Updates::noneNewer() {
    available.set(std::nullopt);
    upToDate.set(true);
}

void Updates::failed(const std::string& text) {
    log("updates: failed: " + text);
    failure.set(text);
}

bool Updates::shouldWait(const std::string& version, std::function<void()> install) {
    if (!quittingSleeps()) return false;
    log("updates: " + Product::name() + " " + version + " waits: the lid is closed and the iMac is the only display");
    install_ = std::move(install);
    waiting.set(version);
    return true;
}

void Updates::willRelaunch() {
    log("updates: quitting to install");
    relaunching_ = true;
}

void Updates::mayInstall() {
    if (!install_) return;
    main_.post(lifetime_.guard([this] {
        // Both are asked again, since the lid may have closed or an earlier posted turn may have
        // run the installation.
        if (!install_ || quittingSleeps()) return;
        const auto install = std::exchange(install_, nullptr);
        waiting.set(std::nullopt);
        install();
    }));
}

} // namespace lumivar::sender
