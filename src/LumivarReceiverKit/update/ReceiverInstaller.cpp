/*
 * Replaces the running app's bundle with an offered build. The offer is first held against the
 * running build, the last failed one and any trial, then unpacked and checked in a workspace,
 * swapped with the app and recorded as a trial. The steps report failure by throwing, and
 * install() turns that into a Refused with its reason.
 */
#include "LumivarReceiverKit/update/ReceiverInstaller.h"

#include "LumivarCore/services/AppVersion.h"
#include "LumivarCore/services/install/InstallRefusal.h"
#include "LumivarCore/services/install/PackageChecks.h"
#include "LumivarCore/services/install/Workspace.h"

#include <fmt/core.h>

namespace lumivar::receiver::ReceiverInstaller {
namespace {

namespace fs = std::filesystem;
using platform::Path;

void checkWanted(const Offer& offer, const Target& target, const UpdateTrial::Store& store) {
    if (!AppVersion::isNewer(offer.build, target.running))
        refuse(fmt::format("build {} is not newer than {}", offer.build, target.running));
    // Only this one build is held back: after build 7 failed, an offer of 7 is refused and one of
    // 8 goes on.
    if (store.defaults().text(failedBuildKey) == offer.build)
        refuse(fmt::format("build {} failed to start here before; build {} kept", offer.build, target.running));
    // Another update would delete the previous build in putInPlace(), which is the one that a
    // failing trial has to go back to.
    if (const auto trial = store.load(); trial && trial->build == target.running)
        refuse(fmt::format("build {} is still on trial after its own update", target.running));
}

/// The new build takes the app's place in one step, and the old one moves to where a rollback finds it.
void putInPlace(const Path& candidate, const Target& target, const std::string& offered) {
    try {
        exchangeItems(candidate, target.app);
    } catch (const std::system_error& error) {
        refuse(fmt::format("cannot replace {}: {}", target.app.string(), error.code().message()));
    }
    // Since the exchange, candidate is the path of the old build, and that is what moves here.
    const Path previous = keepPrevious(target.app);
    std::error_code error;
    // Clears the place first, because a rename onto a folder with content fails. The rename then
    // overwrites this error, so its result alone decides.
    fs::remove_all(previous, error);
    fs::rename(candidate, previous, error);
    if (!error) return;
    std::string reason = fmt::format("cannot keep build {} for a rollback ({})", target.running, error.message());
    try {
        // Without a kept build there is no way back, so the old one returns to its place. If that
        // fails too, the reason says which build stays.
        exchangeItems(candidate, target.app);
    } catch (const std::system_error&) {
        reason += fmt::format("; build {} stays", offered);
    }
    refuse(reason);
}

Installed installChecked(const Offer& offer, const Target& target, const UpdateTrial::Store& store,
                         const Workspace& workspace) {
    checkWanted(offer, target, store);
    const Path candidate =
        PackageChecks::unpackChecked(offer.package, workspace.path(),
                                     {target.expectedName, target.bundleID, offer.build, target.authority, "offered"});
    putInPlace(candidate, target, offer.build);
    store.save(UpdateTrial{offer.build, target.running, target.app, keepPrevious(target.app), 0});
    return {offer.build};
}

} // namespace

Path keepPrevious(const Path& app) {
    // For /Applications/Foo.app this gives "/Applications/.Foo (previous build)". Staying in the
    // same folder keeps the move a plain rename.
    return app.parent_path() / fmt::format(".{} (previous build)", app.stem().string());
}

Outcome install(const Offer& offer, const Target& target, const UpdateTrial::Store& store) {
    try {
        const Workspace workspace(target.app);
        return installChecked(offer, target, store, workspace);
    } catch (const InstallRefusal& refusal) {
        // Must come before the std::exception handler, which would catch a refusal as well.
        return Refused{refusal.what()};
    } catch (const std::system_error& error) {
        return Refused{error.code().message()};
    } catch (const std::exception& error) {
        return Refused{error.what()};
    }
}

} // namespace lumivar::receiver::ReceiverInstaller
