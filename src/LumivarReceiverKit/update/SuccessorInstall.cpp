/*
 * Installs the app that a bundle carries as a zip, and opens it. run() picks the folder, calls
 * install(), logs the outcome and, when there is an app to open, sets its role before opening it.
 * install() first looks for a copy that will do, both where the desktop knows one and in the
 * destination folder, and unpacks the zip only if there is none. Failures inside install() come
 * back as Refused, so run() has one result to tell apart.
 */
#include "LumivarReceiverKit/update/SuccessorInstall.h"

#include "LumivarCore/services/AppRole.h"
#include "LumivarCore/services/AppVersion.h"
#include "LumivarCore/services/install/AppRelaunch.h"
#include "LumivarCore/services/install/InstallRefusal.h"
#include "LumivarCore/services/install/PackageChecks.h"
#include "Platform/defaults/Defaults.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>

#include <cstring>
#include <unistd.h>

namespace lumivar::receiver::SuccessorInstall {
namespace {

namespace fs = std::filesystem;
using platform::Path;

/// A folder that is not there yet is as writable as the nearest one that is.
bool isWritable(Path folder) {
    // Climbs until a folder exists: with only /a present, /a/b/c is judged by /a. The check for a
    // relative part ends the climb at the root.
    for (std::error_code ignored; !fs::exists(folder, ignored) && folder.has_relative_path();)
        folder = folder.parent_path();
    return access(folder.c_str(), W_OK) == 0;
}

/// Judges what is there already; answers an acceptable copy.
std::optional<Path> existing(const Carried& carried, const Path& target, const Surroundings& surroundings) {
    std::vector<Path> candidates;
    if (auto registered = surroundings.registered(carried.bundleID)) candidates.push_back(std::move(*registered));
    candidates.push_back(target);
    for (const Path& candidate : candidates) {
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // something that is there.
        if (std::error_code ignored; !fs::exists(fs::symlink_status(candidate, ignored))) continue;
        // A copy that fails the signature check ends the install, and it is neither replaced nor
        // moved: it may be somebody else's app.
        if (const auto failure = PackageChecks::checkSignature(candidate, surroundings.authority, carried.bundleID))
            refuse(fmt::format("{} is there already, and {}", candidate.string(), *failure));
        const auto reason = checkInstalled(candidate, carried);
        if (!reason) return candidate;
        surroundings.log(fmt::format("Bridge: {} {}; installing build {}", candidate.string(), *reason, carried.build));
        // An unfit copy elsewhere is left where it is; only one at the target has to make room.
        // Both paths are normalised, so that /a/./b and /a/b count as the same place.
        if (candidate.lexically_normal() != target.lexically_normal()) continue;
        try {
            surroundings.trash(candidate);
        } catch (const std::exception& error) {
            refuse(
                fmt::format("{} {}, and it could not go to the Trash: {}", candidate.string(), *reason, error.what()));
        }
    }
    return std::nullopt;
}

Outcome installChecked(const Carried& carried, const Path& folder, const Surroundings& surroundings, const Path& work) {
    const std::string name = carried.name + ".app";
    const Path target = folder / name;
    // A good copy ends the work here, before the zip is read or anything is unpacked.
    if (auto present = existing(carried, target, surroundings)) return Present{*present};

    fs::create_directories(folder);
    const auto package = platform::readFile(carried.zip);
    if (!package) throw std::system_error(errno, std::generic_category(), carried.zip.string());
    const Path candidate = PackageChecks::unpackChecked(
        bytesOf(*package), work, {name, carried.bundleID, carried.build, surroundings.authority, "carried"});
    // Never over a copy that appeared meanwhile.
    if (renameat2(AT_FDCWD, candidate.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        refuse(fmt::format("cannot put it in {}: {}", folder.string(), std::strerror(errno)));
    return Installed{target};
}

} // namespace

std::optional<Carried> Carried::read(const platform::Bundle& bundle) {
    const auto text = [&](const char* key) { return bundle.info().text(key).value_or(""); };
    Carried carried{{}, text("ZURSuccessorName"), text("ZURSuccessorID"), text("ZURSuccessorBuild")};
    // A missing key was read as empty text, so one test covers both. The name becomes part of the
    // zip's, the app's and the work folder's paths, and a slash in it would lead to another
    // folder. A name Foo needs Foo.zip among the resources and is installed as Foo.app.
    if (carried.name.empty() || carried.bundleID.empty() || carried.build.empty() ||
        carried.name.find('/') != std::string::npos)
        return std::nullopt;
    const auto zip = bundle.resource(carried.name + ".zip");
    if (!zip) return std::nullopt;
    carried.zip = *zip;
    return carried;
}

Path destinationFolder(const platform::Folders& folders) {
    // Only the user's own folder is created here; the shared one may still be missing, and
    // installChecked() makes it.
    if (isWritable(folders.applications())) return folders.applications();
    fs::create_directories(folders.userApplications());
    return folders.userApplications();
}

// The answer is the rest of a sentence that begins with the app's path, which is how existing()
// uses it for the log and for a refusal.
std::optional<std::string> checkInstalled(const Path& app, const Carried& carried) {
    const platform::Bundle bundle(app);
    const auto build = bundle.info().text("ZURBuild");
    const auto executable = bundle.executable();
    if (!build || !executable) return "has no build";
    // The same build passes: with 12 carried, an installed 12 or 13 goes on to the start check,
    // while 11 is reported as older.
    if (AppVersion::isNewer(carried.build, *build)) return fmt::format("is build {}, older", *build);
    try {
        // Probed with the build that the copy itself states, since it may be newer than the
        // carried one.
        PackageChecks::probeStart(app / "Contents/MacOS" / *executable, *build);
    } catch (const std::exception& error) {
        return fmt::format("does not start here ({})", error.what());
    }
    return std::nullopt;
}

Outcome install(const Carried& carried, const Path& folder, const Surroundings& surroundings) {
    // Lies inside the destination folder, so that the final rename stays on one file system, which
    // rename requires. The leading dot keeps it hidden.
    const Path work = folder / fmt::format(".{} install {}", carried.name, PackageChecks::uniqueName());
    Outcome outcome;
    try {
        outcome = installChecked(carried, folder, surroundings, work);
    } catch (const InstallRefusal& refusal) {
        outcome = Refused{refusal.what()};
    } catch (const std::system_error& error) {
        outcome = Refused{error.code().message()};
    } catch (const std::exception& error) {
        outcome = Refused{error.what()};
    }
    std::error_code ignored;
    // Reached after success and refusal alike. An error here does not change the outcome, and a
    // folder that was never made is no error.
    fs::remove_all(work, ignored);
    return outcome;
}

void setReceiverRole(const Carried& carried, const platform::Folders& folders) {
    try {
        platform::Defaults defaults(platform::Defaults::fileOf(carried.bundleID, folders));
        // Written only when no role is stored, so a choice made earlier is kept.
        if (!defaults.text(AppRoles::key)) defaults.set(AppRoles::key, std::string("receiver"));
    } catch (const std::invalid_argument&) {
        // An identifier that names no settings file of its own: the successor chooses its role itself.
    }
}

void run(const Carried& carried, const platform::Folders& folders, const Surroundings& surroundings) {
    const Path folder = destinationFolder(folders);
    const Outcome outcome = install(carried, folder, surroundings);
    std::optional<Path> app;
    if (const auto* installed = std::get_if<Installed>(&outcome)) {
        surroundings.log(fmt::format("Bridge: {} build {} installed in {}; opening it", carried.name, carried.build,
                                     folder.string()));
        app = installed->app;
        try {
            surroundings.announce(*app);
        } catch (const std::exception& error) {
            // Being unlisted does not keep the app from running, so this is only logged and the
            // opening goes ahead.
            surroundings.log(fmt::format("Bridge: the desktop does not list {}: {}", app->string(), error.what()));
        }
    } else if (const auto* present = std::get_if<Present>(&outcome)) {
        surroundings.log(
            fmt::format("Bridge: {} is installed already ({}); opening it", carried.name, present->app.string()));
        app = present->app;
    } else {
        return surroundings.log(fmt::format("Bridge: {} build {} not installed: {}", carried.name, carried.build,
                                            std::get<Refused>(outcome).reason));
    }
    // Comes before the opening, so that the successor finds its role when it first starts.
    setReceiverRole(carried, folders);
    // The successor ends the bridge's agent when it takes over, and must not go with it.
    try {
        AppRelaunch::openNow(*app);
    } catch (const std::system_error& error) {
        // The app stays installed when it cannot be opened; the next run finds it through
        // existing().
        surroundings.log(fmt::format("Bridge: cannot open {}: {}", app->string(), error.code().message()));
    }
}

} // namespace lumivar::receiver::SuccessorInstall
