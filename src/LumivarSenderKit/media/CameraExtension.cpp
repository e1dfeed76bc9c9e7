#include "LumivarSenderKit/media/CameraExtension.h"

#include "LumivarCore/services/Product.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/media/CameraBridge.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/camera/SocketVirtualCameras.h"
#include "Platform/folders/Folders.h"
#include "Platform/launch/SystemdUserManager.h"
#include "Platform/mainloop/MainQueue.h"

#include <filesystem>
#include <system_error>

namespace lumivar::sender {
namespace {

namespace fs = std::filesystem;
using Kind = CameraExtension::State::Kind;

constexpr std::string_view extensionFolder = "Contents/Library/SystemExtensions";

/// The first carried camera's identifier; a folder that cannot be listed carries none.
std::optional<std::string> carriedIdentifier(const Path& app) {
    std::error_code error;
    std::vector<Path> bundles;
    for (const auto& entry : fs::directory_iterator(app / extensionFolder, error))
        if (entry.path().extension() == ".systemextension") bundles.push_back(entry.path());
    std::ranges::sort(bundles);
    for (const Path& bundle : bundles)
        if (auto identifier = platform::Bundle(bundle).identifier()) return identifier;
    return std::nullopt;
}

bool isWithin(const Path& path, const Path& folder) {
    const auto relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

std::string versionOf(const Path& bundle) {
    return platform::Bundle(bundle).info().text("CFBundleVersion").value_or("0");
}

} // namespace

CameraExtension::Places CameraExtension::Places::current() {
    const platform::Folders folders = platform::Folders::current();
    return {.app = platform::Bundle::main().path(),
            .installed = folders.data / Product::idPrefix() / "SystemExtensions",
            .units = folders.agents(),
            .runtime = folders.runtime,
            .applications = {folders.applications()},
            .requiresApplications = Product::identity().offersMove};
}

CameraExtension::CameraExtension(Places places, platform::ServiceManager& services, platform::VirtualCameras& cameras,
                                 QueueRef main)
    : places_(std::move(places)), services_(services), cameras_(cameras), main_(std::move(main)),
      identifier_(carriedIdentifier(places_.app)),
      state_({.kind = identifier_ ? Kind::notRequested : Kind::notCarried}) {}

CameraExtension& CameraExtension::shared() {
    static platform::SystemdUserManager services;
    static platform::SocketVirtualCameras cameras;
    static CameraExtension extension(Places::current(), services, cameras, std::make_shared<platform::MainQueue>());
    return extension;
}

Path CameraExtension::carried() const {
    return places_.app / extensionFolder / (*identifier_ + ".systemextension");
}

Path CameraExtension::installedBundle() const {
    return places_.installed / (*identifier_ + ".systemextension");
}

void CameraExtension::activate(const Path& appPath) {
    if (!identifier_ || pending_) return;
    const bool placed =
        std::ranges::any_of(places_.applications, [&](const Path& folder) { return isWithin(appPath, folder); });
    if (places_.requiresApplications && !placed) return state_.update({.kind = Kind::needsApplications});
    pending_ = true;
    kept_ = false;
    replaced_ = false;
    state_.update({.kind = Kind::activating});
    main_->post(lifetime_.guard([this] { install(); }));
}

void CameraExtension::install() {
    const std::string carriedVersion = versionOf(carried());
    const bool installed = fs::exists(installedBundle() / "Contents/Info.plist");
    try {
        if (installed && versionOf(installedBundle()) == carriedVersion && running()) {
            senderLog("camera: extension " + carriedVersion + " kept, the same build");
            kept_ = true;
        } else {
            if (installed) {
                const std::string installedVersion = versionOf(installedBundle());
                senderLog("camera: replacing extension " + installedVersion + " with " + carriedVersion);
                // A fresh copy of the app only helps with a build it has not seen; for the same build that would not
                // run, reopening would start the same round again and again.
                replaced_ = installedVersion != carriedVersion;
            }
            stopInstalled();
            // A copy beside the old one, swapped in whole, so that no half-copied camera ever starts.
            const Path fresh = places_.installed / ("." + *identifier_ + ".new");
            fs::remove_all(fresh);
            fs::create_directories(places_.installed);
            fs::copy(carried(), fresh, fs::copy_options::recursive);
            fs::remove_all(installedBundle());
            fs::rename(fresh, installedBundle());
            startInstalled();
        }
    } catch (const fs::filesystem_error& error) {
        return fail(error.code().message(), error.code().value());
    } catch (const std::system_error& error) {
        return fail(error.code().message(), error.code().value());
    }
    senderLog("camera: extension active");
    pending_ = false;
    state_.update({.kind = Kind::active});
    if (replaced_) replacementCheck_ = main_->after(replacementPatience, [this] { checkReplacementSeen(); });
}

void CameraExtension::fail(const std::string& cause, int code) {
    const std::string failure = cause + " (" + std::to_string(code) + ")";
    senderLog("camera: extension not activated: " + failure);
    pending_ = false;
    state_.update({.kind = Kind::failed, .failure = failure});
}

void CameraExtension::checkReplacementSeen() {
    if (!CameraBridge::devices(cameras_.list()).empty()) return;
    senderLog("camera: this copy does not see the new " + Product::cameraName() + "; it reopens between sessions");
    if (onUnseenReplacement) onUnseenReplacement();
}

bool CameraExtension::running() const {
    const auto ours = CameraBridge::devices(cameras_.list());
    return std::ranges::any_of(ours, [](const auto& camera) { return camera.alive == true; });
}

BackgroundProgram CameraExtension::background() const {
    const auto executable = platform::Bundle(installedBundle()).executable();
    return BackgroundProgram({.service = service(),
                              .description = Product::cameraName(),
                              .program = executable.value_or(Path()),
                              .units = places_.units,
                              .pidFile = pidFile(),
                              .home = places_.installed},
                             services_);
}

void CameraExtension::startInstalled() {
    if (!platform::Bundle(installedBundle()).executable())
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory));
    background().start();
}

void CameraExtension::stopInstalled() {
    background().stop();
}

void CameraExtension::deactivate(std::function<void(std::optional<std::string>)> done) {
    if (!identifier_ || removing_) return done(std::nullopt);
    removing_ = true;
    std::optional<std::string> failure;
    try {
        background().remove();
        fs::remove_all(installedBundle());
    } catch (const fs::filesystem_error& error) {
        failure = error.code().message() + " (" + std::to_string(error.code().value()) + ")";
    }
    removing_ = false;
    senderLog("camera: extension " + (failure ? "not removed: " + *failure : std::string("removed")));
    done(failure);
}

} // namespace lumivar::sender
