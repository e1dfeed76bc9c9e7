#pragma once

#include "Base/Lifetime.h"
#include "Base/Observable.h"
#include "Base/Queue.h"
#include "LumivarSenderKit/app/updates/UpdateEngine.h"

#include <optional>
#include <string>

namespace lumivar::sender {

/// The state of the app's own update, between the engine that does the work and the cards that show it. It also holds
/// an update back while quitting for it would put the computer to sleep. Main queue.
class Updates {
public:
    struct Activity {
        enum class Step { idle, checking, settling, downloading, installing };

        Step step = Step::idle;
        /// Of the download, 0...1, once its length is known.
        std::optional<double> fraction = {};

        bool operator==(const Activity&) const = default;
    };

    explicit Updates(Queue& main);

    /// The app's one model, on the main queue. Made on first use, on the main thread once the toolkit is up.
    static Updates& shared();

    /// A newer version that was found.
    Observable<std::optional<std::string>> available;
    Observable<Activity> activity;
    /// These two tell how the last check that the user asked for came out.
    Observable<bool> upToDate;
    Observable<std::optional<std::string>> failure;
    /// The version whose installation is held back.
    Observable<std::optional<std::string>> waiting;
    /// What is written here goes on to the engine.
    Observable<bool> automaticChecks;

    /// Before any of these changes, and the engine.
    const Signal<>& willChange() const { return willChange_; }

    // For the interface.
    bool offered() const { return engine_ != nullptr; }
    /// The site that the engine asks.
    const std::string& feedHost() const { return feedHost_; }
    bool busy() const { return activity->step != Activity::Step::idle || *waiting; }
    void check() { start(/*install=*/false); }
    void update() { start(/*install=*/true); }

    // For the engine, which takes itself away with null before it goes.
    void setEngine(UpdateEngine* engine, std::string feedHost = {});
    static void log(std::string_view text);
    void checking() { activity.set({Activity::Step::checking}); }
    void found(const std::string& version);
    void settling() { activity.set({Activity::Step::settling}); }
    void downloading(std::optional<double> fraction) { activity.set({Activity::Step::downloading, fraction}); }
    void installing() { activity.set({Activity::Step::installing}); }
    void noneNewer();
    void failed(const std::string& text);
    void ended() { activity.set({}); }
    /// Asked just before the app would quit to install. After true, `install` is called once that has become harmless.
    bool shouldWait(const std::string& version, std::function<void()> install);
    void willRelaunch();

    // For the app.
    std::function<bool()> quittingSleeps = [] { return false; };
    /// `quittingSleeps` may have turned false. It is asked on a later turn.
    void mayInstall();
    /// The app quits only in order to be updated.
    bool relaunching() const { return relaunching_; }

private:
    void start(bool install);

    Queue& main_;
    UpdateEngine* engine_ = nullptr;
    std::string feedHost_;
    std::function<void()> install_;
    bool relaunching_ = false;
    Signal<> willChange_;
    std::vector<Subscription> subscriptions_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
