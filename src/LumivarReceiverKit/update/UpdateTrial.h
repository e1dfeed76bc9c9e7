#pragma once

#include "Platform/defaults/Defaults.h"

#include <functional>
#include <optional>
#include <string>

namespace lumivar::receiver {

/// A build that the sender pushed, counted over its first starts. It stays when it runs a minute; started a fourth time
/// without having done so, it is swapped back for the build that it replaced, which waits beside the app meanwhile.
struct UpdateTrial {
    /// The build on trial.
    std::string build;
    /// The one it replaced.
    std::string previous;
    /// The bundle that was replaced.
    std::string app;
    /// Where the previous build waits.
    std::string backup;
    /// Starts counted so far.
    std::int64_t launches = 0;

    friend bool operator==(const UpdateTrial&, const UpdateTrial&) = default;

    enum class Verdict { none, onTrial, rolledBack };

    /// Where the one record lives: JSON under "ZURUpdateTrial". Any thread.
    class Store {
    public:
        explicit Store(platform::Defaults& defaults) : defaults_(defaults) {}
        static Store standard() { return Store(platform::Defaults::standard()); }

        /// Nothing when there is none or it does not decode.
        std::optional<UpdateTrial> load() const;
        /// Nothing removes it.
        void save(const std::optional<UpdateTrial>& trial) const;

        platform::Defaults& defaults() const { return defaults_; }

    private:
        platform::Defaults& defaults_;
    };

    using Log = std::function<void(const std::string&)>;

    /// Counts this start of the running build, ends a trial that another build has overtaken, or rolls back. On
    /// `rolledBack` the previous build is in place and the caller must start it. Main thread, before the app runs.
    static Verdict check(const std::optional<std::string>& running, const Store& store, const Log& log);

    /// The running build has lasted a minute: the trial ends and the previous build goes. Main thread.
    static void finish(const std::optional<std::string>& running, const Store& store, const Log& log);
};

/// The build that failed its trial last, which the installer refuses from then on.
inline constexpr auto failedBuildKey = "ZURFailedReceiverBuild";

/// How many starts a build gets to run a minute.
inline constexpr std::int64_t trialStarts = 3;

/// Exchanges two existing items in one step. Throws `std::system_error`.
void exchangeItems(const platform::Path& first, const platform::Path& second);

} // namespace lumivar::receiver
