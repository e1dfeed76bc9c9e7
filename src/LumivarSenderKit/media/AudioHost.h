#pragma once

#include "LumivarSenderKit/media/BackgroundProgram.h"
#include "Platform/bundle/Bundle.h"

namespace lumivar::sender {

/// The audio host, which loads the driver plug-ins of the driver folder and publishes their devices: starting it again
/// is what loads a changed driver, as restarting the sound server would elsewhere, and nothing else of the sound system
/// stops meanwhile. It runs from a copy of the app's, because the bundle may move while the host keeps running. Every
/// call blocks; one queue at a time.
class AudioHost {
public:
    struct Places {
        /// The app's identifier prefix, which names the host's service.
        std::string prefix;
        /// The program inside the app.
        Path carried;
        /// Where its copy runs from.
        Path installed;
        Path units;
        Path runtime;
        /// The driver folder that the host loads from.
        Path drivers;

        static Places current(const platform::Bundle& app = platform::Bundle::main());
    };

    AudioHost(Places places, platform::ServiceManager& services);

    static AudioHost& shared();

    /// Starts the host when a driver is installed and it does not run, with this build's program. Throws
    /// `std::system_error`.
    void ensureRunning();
    /// Starts the host afresh, or ends it when no driver is left. Throws `std::system_error`.
    void reload();

private:
    bool hasDrivers() const;
    /// Copies the app's program, unless the copy is the same. Answers whether it replaced another.
    bool place();

    const Places places_;
    BackgroundProgram program_;
};

} // namespace lumivar::sender
