#pragma once

namespace lumivar::sender {

/// Finds, fetches and installs newer builds of the app, and reports each step to `Updates`. Main queue.
class UpdateEngine {
public:
    virtual ~UpdateEngine() = default;

    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;

    virtual bool canCheckForUpdates() const = 0;
    /// Without `install`, a newer version is only reported.
    virtual void checkForUpdates(bool install) = 0;
};

} // namespace lumivar::sender
