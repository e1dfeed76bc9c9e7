/*
 * Offers to move the running app into an applications folder, and carries the move out.
 * `offerMove` decides whether and where to, asks, and then has the copy moved and reopened. The
 * new app is first copied in full beside its destination and takes its place by renaming, so a
 * copy that fails midway leaves the installed app as it was. The old copies are discarded last,
 * when the new one is in place.
 */
#include "LumivarCore/services/install/AppMove.h"

#include "LumivarCore/services/L10n.h"
#include "Platform/posix/Descriptor.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

#include <cstdio>

namespace lumivar::AppLocation {
namespace {

namespace fs = std::filesystem;
using platform::Path;

/// A hidden folder on the destination's volume, removed with whatever is left in it.
class Staging {
public:
    // Being in the destination's own parent keeps the later renames on one volume. For
    // /Applications/A.app the copy is staged at /Applications/.A.app.XXXXXX/A.app, where mkdtemp
    // overwrites the X's inside `name` itself.
    explicit Staging(const Path& destination) {
        std::string name = destination.parent_path() / ("." + destination.filename().string() + ".XXXXXX");
        if (!mkdtemp(name.data())) platform::throwSystemError(destination.parent_path());
        app_ = name / destination.filename();
    }

    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    // Runs on failure as well, when a half-made copy may be inside. Errors are ignored, because a
    // destructor must not throw.
    ~Staging() {
        std::error_code ignored;
        fs::remove_all(app_.parent_path(), ignored);
    }

    const Path& app() const { return app_; }

private:
    Path app_;
};

/// A folder that is not there yet is as writable as the nearest one that is.
bool isWritable(Path folder) {
    // Climbs until something exists: with no /home/u/Applications, /home/u is tested. At the root
    // no relative part is left, which ends the loop.
    for (std::error_code ignored; !fs::exists(folder, ignored) && folder.has_relative_path();)
        folder = folder.parent_path();
    return access(folder.c_str(), W_OK) == 0;
}

bool startedByOurAgent(const Product::Identity& identity) {
    const char* label = std::getenv(KeepAliveAgent::labelVariable);
    return label && std::string_view(label).starts_with(identity.idPrefix);
}

Alert notWritable(const std::string& name) {
    return {L10n::t(name + " belongs in the Applications folder", name + "은 응용 프로그램 폴더에 있어야 합니다"),
            L10n::t("This user cannot write to it: ask an administrator of this Mac to move " + name +
                        " into the Applications folder.",
                    "이 사용자는 그 폴더에 쓸 수 없습니다. 이 Mac의 관리자에게 " + name +
                        "을 응용 프로그램 폴더로 옮겨 달라고 요청하세요.")};
}

Alert offer(const std::string& name, const std::string& folder) {
    return {
        L10n::t("Move " + name + " to the Applications folder?", name + "을 응용 프로그램 폴더로 옮길까요?"),
        L10n::t(
            name +
                " runs from there: it starts at login, keeps its camera and updates from there. This copy moves to " +
                folder + " and opens again.",
            name + "은 그곳에서 실행됩니다. 로그인할 때 시작되고, 카메라와 업데이트도 그곳에서 동작합니다. 이 사본이 " +
                folder + "로 옮겨진 뒤 다시 열립니다."),
        {L10n::t("Move to Applications", "응용 프로그램으로 옮기기"), L10n::t("Not Now", "나중에")}};
}

// `moved` stays empty until `move` has returned, so the handler can tell a failed move from an app
// that was moved but did not open. In the second case the user is told where it now is.
bool moveAndReopen(const Path& folder, const LaunchRoute::Log& log, const Installation& installation) {
    const std::string& name = installation.identity.name;
    const Path& bundle = installation.bundle.path();
    Path moved;
    try {
        // The bundle is both what is copied and the original to discard afterwards.
        moved = move(bundle, bundle, folder, installation.trash);
        installation.reopen(moved);
        log(fmt::format("location: moved from {} to {}; opening it", bundle.string(), moved.string()));
        return true;
    } catch (const std::runtime_error& error) {
        if (moved.empty()) {
            log(fmt::format("location: the move to {} failed: {}", folder.string(), error.what()));
            installation.ask({L10n::t(name + " could not be moved", name + "을 옮기지 못했습니다"), error.what()});
        } else {
            log(fmt::format("location: moved to {}, but it could not be opened: {}", moved.string(), error.what()));
            installation.ask(
                {L10n::t(name + " is in " + folder.string(), name + "이 " + folder.string() + "에 있습니다"),
                 L10n::t("Open it from there.", "그곳에서 여세요.")});
        }
        return false;
    }
}

} // namespace

// Puts the staged app at the destination and leaves the previous one at the staged path. The
// exchange is atomic, so the destination is never missing; where it fails, three renames do the
// same, with a short gap between them.
void replace(const Path& staged, const Path& destination) {
    if (renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) == 0) return;
    const Path aside = staged.string() + ".old";
    fs::rename(destination, aside);
    std::error_code error;
    fs::rename(staged, destination, error);
    // On failure the previous app returns to its place before the error is thrown; on success it
    // ends up where the exchange would have put it.
    fs::rename(aside, error ? destination : staged);
    if (error) throw std::system_error(error, destination);
}

Path move(const Path& app, const std::optional<Path>& original, const Path& folder,
          const std::function<void(const Path&)>& discard) {
    const Path destination = folder / app.filename();
    // The link itself is looked at, not its target, so a dangling link counts as occupying the
    // place.
    const bool occupied = fs::exists(fs::symlink_status(destination));
    // Checked before anything is created, so that a file or folder that is no app is never
    // replaced.
    if (!isAppFolder(app) || (occupied && !isAppFolder(destination)))
        throw std::runtime_error((isAppFolder(app) ? destination : app).string() + " is not an app");
    const auto discardIfPossible = [&](const Path& item) {
        try {
            discard(item);
        } catch (const std::runtime_error&) {
            // The app is in place, which is all that was asked for.
        }
    };

    fs::create_directories(folder);
    const Staging staging(destination);
    // Links are copied as links; followed, they would be duplicated as the files they point to.
    fs::copy(app, staging.app(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    if (occupied) {
        replace(staging.app(), destination);
        // After the swap this path holds the previous app. If it cannot be discarded, the staging
        // folder's destructor deletes it.
        discardIfPossible(staging.app());
    } else {
        fs::rename(staging.app(), destination);
    }

    // When the original already is the destination, discarding it would throw away the app just
    // put there. One on a read-only volume is left where it is.
    if (original && isAppFolder(*original) && !fs::equivalent(*original, destination) && !isOnReadOnlyVolume(*original))
        discardIfPossible(*original);
    return destination;
}

bool offerMove(bool userApplicationsAllowed, bool oneOff, const KeepAliveAgent& agent, const LaunchRoute::Log& log,
               const Installation& installation) {
    const auto& [bundle, identity, folders] =
        std::tie(installation.bundle, installation.identity, installation.folders);
    // Returning false tells the caller to carry on from here; true means that the moved copy has
    // been opened.
    if (oneOff || !identity.offersMove || startedByOurAgent(identity)) return false;

    const Place here = place(bundle.path(), folders);
    if (here == Place::applications || (here == Place::userApplications && userApplicationsAllowed)) return false;

    const std::string runsFrom = "location: runs from " + bundle.path().string();
    const auto folder = destination(here, userApplicationsAllowed, isWritable(folders.applications()), folders);
    if (!folder) {
        log(runsFrom + "; /Applications is not writable for this user");
        installation.ask(notWritable(identity.name));
        return false;
    }
    if (!installation.ask(offer(identity.name, *folder))) {
        log(runsFrom + "; the move was declined");
        return false;
    }

    // Not before the user has agreed, so that a declined offer leaves the agent and other copies
    // alone.
    agent.unload(installation.manager);
    installation.endCopies(bundle.identifier().value_or(""));
    return moveAndReopen(*folder, log, installation);
}

} // namespace lumivar::AppLocation
