#pragma once

#include "Base/Lifetime.h"
#include "Base/Observable.h"
#include "Base/Queue.h"
#include "LumivarCore/services/Alert.h"
#include "LumivarSenderKit/media/driver/LoopbackDriverDownload.h"
#include "Platform/admin/AdministratorShell.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/signing/CodeSignature.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumivar::sender {

/// The virtual microphone's driver as the setup card and the settings page show it: whether its device is there,
/// whether it is installed but not loaded, whether the installed copy is older than the carried one; and the one
/// action of the microphone row, which installs or updates the carried driver, installs the outside loopback driver
/// when the app carries none, or starts the audio host again. Main queue; readings and jobs run on a worker, whose
/// tasks hold the model, so that it lives as long as the process does.
class MicrophoneSetup {
public:
    enum class State { ready, notLoaded, missing };

    struct Step {
        enum class Kind { failed, idle, downloading, installing };

        Kind kind = Kind::idle;
        /// With `failed`: the user text of the failure.
        std::string failure;

        /// While a download or a job runs, nothing else starts.
        bool busy() const { return kind == Kind::downloading || kind == Kind::installing; }
        bool operator==(const Step&) const = default;
    };

    /// One look at where the driver stands.
    struct Reading {
        State state = State::missing;
        /// The name of the loopback device that was found.
        std::optional<std::string> device;
        bool update = false;

        bool operator==(const Reading&) const = default;
    };

    /// The driver inside the app, as its information property list describes it.
    struct Carried {
        Path bundle;
        std::string name;
        /// The plug-in publishes its device under this UID.
        std::string deviceUID;
        std::string version;

        /// Nothing when the app carries no driver, or one that lacks any of the three texts.
        static std::optional<Carried> in(const Path& app);
        bool operator==(const Carried&) const = default;
    };

    struct Places {
        /// The app, which may carry a driver.
        Path app;
        /// The audio host's driver folder.
        Path drivers;
        /// Where the outside driver's installer is downloaded to.
        Path downloads;

        static Places current(const platform::Bundle& app);
    };

    struct Services {
        platform::AdministratorShell& shell;
        /// The found loopback device's name. Any thread; blocks.
        std::function<std::optional<std::string>()> findDevice;
        /// Starts the audio host afresh, so that it loads the drivers as they are. Blocks; throws
        /// `std::system_error`.
        std::function<void()> reloadHost;
        /// Fetches and checks the outside driver's installer; `LoopbackDriverDownload::fetch`.
        std::function<void(const std::optional<LoopbackDriverSource>&,
                           std::function<void(LoopbackDriverDownload::Result)>)>
            download;
        Ask ask;
        /// Opens a web page in the desktop's browser.
        std::function<void(const std::string&)> openPage;
        /// Whose signature the carried driver must bear; without one an ad hoc signature is enough.
        std::optional<platform::CodeSignature::Authority> authority;
        /// Where the outside driver comes from, when this build names it.
        std::optional<LoopbackDriverSource> outsideSource;
        QueueRef main;
        QueueRef worker;
    };

    /// The outside driver's names, which its package and bundle are known by.
    static constexpr const char* outsideName = "BlackHole 2ch";
    static constexpr const char* outsideBundle = "BlackHole2ch.driver";
    static constexpr const char* outsideAction = "install BlackHole 0.6.1";
    /// After a job, how long the device has to show up before the row simply shows what it finds.
    static constexpr Duration devicePatience = 20s;
    static constexpr Duration devicePoll = 1s;

    /// Takes the first reading at once, on the calling thread.
    MicrophoneSetup(Places places, Services services);

    /// The one instance of the process, for the running app; made on first use on the main thread.
    static MicrophoneSetup& shared();
    /// One over this computer's own shell, sound server, audio host and network, for the app. Main thread, after the
    /// application object.
    static std::unique_ptr<MicrophoneSetup> make(const platform::Bundle& app);

    const Observable<State>& state() const { return state_; }
    const Observable<Step>& step() const { return step_; }
    /// The found device's name, else `name()`.
    const Observable<std::string>& device() const { return device_; }
    const Observable<bool>& update() const { return update_; }

    const std::optional<Carried>& carried() const { return carried_; }
    /// The carried driver's name, else the outside one's.
    std::string name() const;
    Path installedPath() const;
    /// Whether the carried driver is in the driver folder. Any thread.
    bool carriedInstalled() const;

    /// Any thread; blocks on files and the sound server.
    Reading read() const;
    /// Each property is set only when it changes.
    void publish(const Reading& reading);
    /// Reads on the worker, publishes here, then calls `then`.
    void refresh(std::function<void()> then = {});
    /// The microphone row's action.
    void run();
    /// Removes the carried driver when the app is uninstalled. `done` gets none, or what the user has to do by hand;
    /// at once when there is nothing to remove.
    void uninstall(std::function<void(std::optional<std::string>)> done);

    /// Whether `installed` orders before `carried`, runs of digits compared as numbers: 9 is older than 10.
    static bool isOlder(std::string_view installed, std::string_view carried);

private:
    using Job = std::function<platform::AdministratorShell::Outcome()>;

    void act();
    /// A job that asks for the password.
    void runPrivileged(const std::string& script, const std::string& action);
    void runJob(Job job, const std::string& action);
    /// Runs the job on the worker and, when it succeeded, starts the audio host again, since what the host loaded is no
    /// longer what is installed; then hands the outcome to the main queue.
    void perform(Job job, std::function<void(const platform::AdministratorShell::Outcome&)> then);
    void jobFinished(const platform::AdministratorShell::Outcome& outcome, const std::string& action);
    void waitForDevice(Instant deadline);
    void download();
    void downloadFinished(const LoopbackDriverDownload::Result& result);
    void fail(const std::string& text);

    const Places places_;
    const Services services_;
    const std::optional<Carried> carried_;
    Observable<State> state_;
    Observable<Step> step_;
    Observable<std::string> device_;
    Observable<bool> update_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
