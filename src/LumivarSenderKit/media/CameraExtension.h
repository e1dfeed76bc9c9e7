#pragma once

#include "Base/Lifetime.h"
#include "Base/Observable.h"
#include "Base/Queue.h"
#include "LumivarSenderKit/media/BackgroundProgram.h"
#include "Platform/camera/VirtualCameras.h"
#include "Platform/launch/ServiceManager.h"
#include "Platform/posix/Files.h"

#include <functional>
#include <optional>
#include <string>

namespace lumivar::sender {

using platform::Path;

/// Installs, replaces and removes the virtual camera that the app carries, and says where that stands. The camera is
/// copied out of the bundle, which is never written to and may move, and runs as a user service, or as a plain child
/// of its own session where no service manager runs. Main queue.
class CameraExtension {
public:
    struct State {
        enum class Kind {
            failed,
            notCarried,
            notRequested,
            needsApplications,
            activating,
            /// Not on this system, which asks nobody's approval; kept for the interface's sake.
            needsApproval,
            active,
            /// Not on this system either: nothing waits for a restart.
            activeAfterRestart,
        };

        Kind kind = Kind::notCarried;
        /// With `failed`: the cause, then its code in brackets.
        std::string failure;

        bool operator==(const State&) const = default;
    };

    struct Places {
        /// The app that carries the camera.
        Path app;
        /// Where the installed copy goes, beside the copies of other builds' cameras.
        Path installed;
        /// The folder of the user's service units.
        Path units;
        /// For the process id of a camera that runs without a service manager.
        Path runtime;
        /// Folders that a distributed build must run from to install the camera.
        std::vector<Path> applications;
        bool requiresApplications = false;

        /// This app and this user's folders.
        static Places current();
    };

    /// After completion, how long a replaced camera has to show up.
    static constexpr Duration replacementPatience = 3s;

    CameraExtension(Places places, platform::ServiceManager& services, platform::VirtualCameras& cameras,
                    QueueRef main);

    static CameraExtension& shared();

    const Observable<State>& state() const { return state_; }
    const std::optional<std::string>& identifier() const { return identifier_; }

    /// Returns at once; the outcome arrives in `state`.
    void activate(const Path& appPath);
    /// `done` gets none when the camera is gone, or was never there, and the cause otherwise.
    void deactivate(std::function<void(std::optional<std::string>)> done);

    /// Run when a replaced camera does not show up in this process.
    std::function<void()> onUnseenReplacement;

private:
    Path carried() const;
    Path installedBundle() const;
    std::string service() const { return *identifier_ + ".service"; }
    Path pidFile() const { return places_.runtime / (*identifier_ + ".pid"); }

    void install();
    /// Whether the camera answers on its socket.
    bool running() const;
    /// The installed camera's program, as it is now.
    BackgroundProgram background() const;
    void startInstalled();
    void stopInstalled();
    void fail(const std::string& cause, int code);
    void checkReplacementSeen();

    const Places places_;
    platform::ServiceManager& services_;
    platform::VirtualCameras& cameras_;
    const QueueRef main_;
    const std::optional<std::string> identifier_;
    Observable<State> state_;
    bool pending_ = false;
    bool kept_ = false;
    bool replaced_ = false;
    bool removing_ = false;
    Timer replacementCheck_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
