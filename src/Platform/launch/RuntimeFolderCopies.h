#pragma once

#include "Platform/launch/RunningCopies.h"
#include "Platform/posix/Descriptor.h"
#include "Platform/posix/Files.h"

namespace lumivar::platform {

/// Each copy holds a lock on a file of its own. The kernel drops the lock with the process and names its holder, so
/// what a crash leaves behind never points at a stranger who has inherited the process id. Main thread.
class RuntimeFolderCopies final : public RunningCopies {
public:
    RuntimeFolderCopies(const Path& runtimeFolder, const std::string& bundleID)
        : folder_(runtimeFolder / (bundleID + ".copies")) {}

    std::vector<Copy> others() const override;
    void announce(bool finishedLaunching) override;
    void terminate(const std::vector<Copy>& copies, Duration grace) override;

private:
    Path ownFile() const;
    /// Answers whether any of them still runs.
    bool signal(const std::vector<Copy>& copies, int number) const;

    const Path folder_;
    Descriptor own_;
};

} // namespace lumivar::platform
