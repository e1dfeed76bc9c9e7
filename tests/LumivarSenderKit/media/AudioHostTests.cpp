/*
 * Checks when the audio host is installed, started, kept and replaced, in a temporary folder. With
 * a service manager the evidence is the list of calls that the fake recorded; without one it is a
 * real child process, found through its pid file. The calls add up, so tests clear them before the
 * step they look at.
 */
#include "LumivarSenderKit/media/AudioHost.h"

#include "Platform/launch/UserUnit.h"
#include "support/FakeServiceManager.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace lumivar::sender {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

// The places are built from the folder, so the folder has to be declared before them.
struct AudioHostTest : testing::Test {
    AudioHostTest() {
        fs::create_directories(places.carried.parent_path());
        fs::copy_file(IDLE_PROGRAM, places.carried);
        fs::create_directories(places.drivers);
    }

    ~AudioHostTest() override {
        // This runs before the members are destroyed, so the folder still holds the pid file. A
        // child left by a test would otherwise run on, since its program ends only by a signal.
        if (const auto pid = running()) ::kill(*pid, SIGKILL);
    }

    /// The process id of the host that runs without a service manager.
    std::optional<int> running() const {
        std::ifstream file(places.runtime / "x.audio-host.pid");
        int pid = 0;
        // Signal 0 delivers nothing and only asks whether the process exists. A missing or
        // unreadable pid file counts as no host.
        if (!(file >> pid) || ::kill(pid, 0) != 0) return std::nullopt;
        return pid;
    }

    // An empty folder of this name is enough to count as an installed driver.
    void install() const { fs::create_directories(places.drivers / "TavrinMicrophone.driver"); }

    test::TemporaryFolder folder;
    const AudioHost::Places places{.prefix = "x",
                                   .carried = folder / "app/Contents/Library/Audio/lumivar-audio-host",
                                   .installed = folder / "data/x/AudioHost/lumivar-audio-host",
                                   .units = folder / "units",
                                   .runtime = folder.path(),
                                   .drivers = folder / "drivers"};
    test::FakeServiceManager services;
};

TEST_F(AudioHostTest, RunsAsAServiceOnlyWhileADriverIsInstalled) {
    AudioHost host(places, services);
    host.ensureRunning();
    EXPECT_TRUE(services.calls.empty());

    install();
    host.ensureRunning();
    EXPECT_THAT(services.calls, ElementsAre("start x.audio-host.service"));
    // The unit starts the installed copy, not the one inside the app.
    EXPECT_EQ(platform::UserUnit::programOf(places.units / "x.audio-host.service"), places.installed);
    EXPECT_EQ(platform::readFile(places.installed), platform::readFile(places.carried));

    services.calls.clear();
    host.reload();
    EXPECT_THAT(services.calls, ElementsAre("stop x.audio-host.service", "start x.audio-host.service"));

    fs::remove_all(places.drivers / "TavrinMicrophone.driver");
    services.calls.clear();
    host.reload();
    // With the driver gone a reload only stops the service.
    EXPECT_THAT(services.calls, ElementsAre("stop x.audio-host.service"));
}

TEST_F(AudioHostTest, ANewBuildsHostReplacesTheOldOne) {
    install();
    AudioHost host(places, services);
    host.ensureRunning();
    // Other bytes in the carried program stand for a new build; the driver and the unit stay as
    // they were.
    platform::writeFileAtomically(places.carried, "#!/bin/sh\n", 0755);
    services.calls.clear();
    host.ensureRunning();
    EXPECT_THAT(services.calls, ElementsAre("stop x.audio-host.service", "start x.audio-host.service"));
    EXPECT_EQ(platform::readFile(places.installed), platform::readFile(places.carried));
}

TEST_F(AudioHostTest, WithoutAServiceManagerTheHostIsAChildThatAReloadReplaces) {
    services.available = false;
    install();
    AudioHost host(places, services);
    host.ensureRunning();
    // No wait is needed: the pid file is there once ensureRunning returns.
    const auto first = running();
    ASSERT_TRUE(first);
    host.ensureRunning();
    EXPECT_EQ(running(), first) << "a host that runs is kept";

    host.reload();
    const auto second = running();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // The old host has gone before the new one starts, so that their devices never meet.
    std::error_code gone;
    (void)fs::read_symlink("/proc/" + std::to_string(*first) + "/exe", gone);
    // The link cannot be read for a process that has exited but is not yet reaped either, though
    // signal 0 would still find that one.
    EXPECT_TRUE(gone);
}

} // namespace
} // namespace lumivar::sender
