#pragma once

#include "Platform/posix/Descriptor.h"
#include "Platform/posix/Files.h"
#include "Platform/posix/Process.h"
#include "support/Eventually.h"

#include <fcntl.h>
#include <sched.h>

#include <csignal>
#include <future>
#include <stdexcept>

/// For a test program that runs on one of the lab's hosts and needs something done on either.
namespace lumivar::test::lab {

using Words = std::vector<std::string>;

inline platform::Path folder() {
    const char* path = std::getenv("LAB");
    if (!path) throw std::runtime_error("this test runs inside tests/lab/two-hosts");
    return path;
}

inline platform::Command commandOn(const std::string& host, Words words) {
    words.insert(words.begin(), {folder() / "bin/on", host});
    return {std::move(words)};
}

/// Answers what the command printed, and throws when it fails.
inline std::string run(const std::string& host, const Words& words) {
    const platform::ProcessResult result = platform::runProcess(commandOn(host, words), patience);
    if (!result.succeeded()) throw std::runtime_error(words.front() + " failed on " + host + ": " + result.errors);
    return result.output;
}

/// Answers the process id. Whatever is left running ends with the lab.
inline int start(const std::string& host, const Words& words) {
    return platform::startDetached(commandOn(host, words));
}

inline void setLink(const std::string& host, const std::string& interface, bool up) {
    run(host, {"ip", "link", "set", interface, up ? "up" : "down"});
}

/// Runs the work on a thread that has joined the host's network, so that the sockets it makes are that host's.
template <class Work>
auto inNetworkOf(const std::string& host, Work work) {
    const std::string space = "/proc/" + platform::readValue(folder() / host / "pid").value() + "/ns/net";
    return std::async(std::launch::async,
                      [&] {
                          const auto joined =
                              platform::Descriptor::checked(open(space.c_str(), O_RDONLY | O_CLOEXEC), space);
                          if (setns(joined.get(), CLONE_NEWNET) != 0) platform::throwSystemError("setns");
                          return work();
                      })
        .get();
}

/// The process that owns a name on a host's "--session" or "--system" bus.
inline int ownerOf(const std::string& host, const std::string& bus, const std::string& name) {
    const std::string reply = run(host, {"gdbus", "call", bus, "-d", "org.freedesktop.DBus", "-o", "/", "-m",
                                         "org.freedesktop.DBus.GetConnectionUnixProcessID", name});
    return std::stoi(reply.substr(reply.find(' ')));
}

inline void endOwnerOf(const std::string& host, const std::string& bus, const std::string& name) {
    const int owner = ownerOf(host, bus, name);
    kill(owner, SIGTERM);
    if (!eventually([&] {
            return kill(owner, 0) != 0 || platform::readFile("/proc/" + std::to_string(owner) + "/cmdline") == "";
        }))
        throw std::runtime_error(name + " did not end");
}

inline void stopAvahi(const std::string& host) {
    endOwnerOf(host, "--system", "org.freedesktop.Avahi");
}

inline void startAvahi(const std::string& host) {
    start(host, {"avahi-daemon", "-f", folder() / "avahi.conf", "--no-drop-root", "--no-chroot", "--no-rlimits"});
    run(host, {"gdbus", "wait", "--system", "-t", "30", "org.freedesktop.Avahi"});
}

} // namespace lumivar::test::lab
