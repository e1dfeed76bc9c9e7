#pragma once

#include "Base/Queue.h"
#include "Platform/posix/Files.h"

#include <cstdint>
#include <vector>

namespace lumivar {

/// Points the process's standard streams at a file, and keeps that file from growing without end. Its check runs on a
/// queue of its own.
class LogFile {
public:
    static constexpr std::uint64_t defaultLimit = 5 << 20;
    static constexpr int defaultKeep = 2;

    /// Starts the log for the rest of the process. Answers null, and changes nothing, when the path is empty or someone
    /// has chosen where a stream goes: a terminal, or another file.
    static const LogFile* start(const platform::Path& path, const std::vector<int>& streams,
                                std::uint64_t limit = defaultLimit, int keep = defaultKeep);
    static bool mayRedirect(const platform::Path& path, const std::vector<int>& streams);

    LogFile(platform::Path path, std::vector<int> streams, std::uint64_t limit, int keep, QueueRef queue);

    const platform::Path& path() const { return path_; }
    std::uint64_t limit() const { return limit_; }
    int keep() const { return keep_; }

private:
    bool isFull() const;
    void check() const;
    void rotate() const;
    void redirect() const;
    void cannotWrite(const std::string& why) const;

    const platform::Path path_;
    const std::vector<int> streams_;
    const std::uint64_t limit_;
    const int keep_;
    const QueueRef queue_;
    Timer timer_;
    /// Only the check's queue touches it, once the constructor has run.
    mutable bool complained_ = false;
};

} // namespace lumivar
