/*
 * Takes the camera extension through its states as an app launch would: whether the app carries a
 * camera at all, whether it lies in the right folder, the install, and the removal. Each make()
 * stands for a new launch over the same folders, so what an earlier one installed is found by the
 * next. Activation goes on in the main queue and is complete only after a drain. The fakes record
 * service calls and say which cameras are running; no camera really starts.
 */
#include "LumivarSenderKit/media/CameraExtension.h"

#include "Base/ManualQueue.h"
#include "LumivarCore/services/Product.h"
#include "support/Bundles.h"
#include "support/FakeServiceManager.h"
#include "support/FakeVirtualCameras.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using Kind = CameraExtension::State::Kind;
using testing::ElementsAre;

struct CameraExtensionTest : testing::Test {
    Path app() const { return folder / "opt/Tavrin.app"; }
    Path installed() const { return folder / "data/SystemExtensions/x.camera.systemextension"; }

    // Puts the bundle into the app. Calling it again with another version stands for an updated
    // app, while the installed copy stays as it is.
    void carry(const std::string& version) {
        test::makeBundle(app() / "Contents/Library/SystemExtensions/x.camera.systemextension", "x.camera",
                         {{"CFBundleVersion", version}});
    }

    // The folder that holds app() is the one applications folder, so any other path counts as
    // outside it. That matters only if requiresApplications is set.
    std::unique_ptr<CameraExtension> make(bool requiresApplications = false) {
        return std::make_unique<CameraExtension>(CameraExtension::Places{.app = app(),
                                                                         .installed = folder / "data/SystemExtensions",
                                                                         .units = folder / "units",
                                                                         .runtime = folder.path(),
                                                                         .applications = {folder / "opt"},
                                                                         .requiresApplications = requiresApplications},
                                                 services, cameras, main);
    }

    /// The camera that the installed copy publishes once it runs.
    void cameraRuns() {
        cameras.cameras = {{.id = "socket", .uid = Product::cameraDeviceID(), .alive = true, .shown = "0"}};
    }

    test::TemporaryFolder folder;
    test::FakeServiceManager services;
    test::FakeVirtualCameras cameras;
    std::shared_ptr<ManualQueue> main = std::make_shared<ManualQueue>();
};

TEST_F(CameraExtensionTest, AnAppThatCarriesNoCameraDoesNothing) {
    const auto extension = make();
    EXPECT_EQ(extension->state()->kind, Kind::notCarried);
    // Without a carried bundle activation must leave the state alone and not reach the service
    // manager.
    extension->activate(app());
    main->drain();
    EXPECT_EQ(extension->state()->kind, Kind::notCarried);
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(CameraExtensionTest, ADistributedBuildInstallsOnlyFromTheApplicationsFolder) {
    carry("1");
    const auto extension = make(/*requiresApplications=*/true);
    EXPECT_EQ(extension->state()->kind, Kind::notRequested);
    // The refusal is decided at once, before any drain, and a later activation from the right
    // place still works.
    extension->activate(folder / "home/Applications/Tavrin.app");
    EXPECT_EQ(extension->state()->kind, Kind::needsApplications);

    extension->activate(app());
    EXPECT_EQ(extension->state()->kind, Kind::activating);
    // A second activation while the first is under way adds nothing: the calls below show a single
    // stop and start.
    extension->activate(app());
    main->drain();
    EXPECT_EQ(extension->state()->kind, Kind::active);
    EXPECT_TRUE(std::filesystem::exists(installed() / "Contents/MacOS/App"));
    EXPECT_TRUE(std::filesystem::exists(folder / "units/x.camera.service"));
    // The stop comes first even though nothing was installed before.
    EXPECT_THAT(services.calls, ElementsAre("stop x.camera.service", "start x.camera.service"));
}

TEST_F(CameraExtensionTest, KeepsARunningCameraOfTheSameBuildAndReplacesAnother) {
    carry("1");
    const auto first = make();
    first->activate(app());
    main->drain();
    cameraRuns();
    // Forgets the calls of the first install, so that an empty list below means that the running
    // camera was kept.
    services.calls.clear();

    const auto again = make();
    again->activate(app());
    main->drain();
    EXPECT_EQ(again->state()->kind, Kind::active);
    EXPECT_TRUE(services.calls.empty()) << "kept";

    carry("2");
    const auto newer = make();
    int unseen = 0;
    // Reports a replaced camera that does not show up within the patience.
    newer->onUnseenReplacement = [&] { ++unseen; };
    newer->activate(app());
    main->drain();
    EXPECT_EQ(platform::Bundle(installed()).info().text("CFBundleVersion"), "2");
    EXPECT_THAT(services.calls, ElementsAre("stop x.camera.service", "start x.camera.service"));
    // The old camera has gone and the new one does not appear, which is what the report is for.
    cameras.cameras.clear();
    main->advance(CameraExtension::replacementPatience);
    // The second wait shows that the report is made once and not repeated.
    main->advance(CameraExtension::replacementPatience);
    EXPECT_EQ(unseen, 1);

    // The same build again, installed afresh because it does not run: a reopened app would find it just so.
    const auto same = make();
    same->onUnseenReplacement = [&] { ++unseen; };
    same->activate(app());
    main->drain();
    EXPECT_THAT(services.calls, ElementsAre("stop x.camera.service", "start x.camera.service", "stop x.camera.service",
                                            "start x.camera.service"));
    main->advance(CameraExtension::replacementPatience);
    // The version did not change, so this install is no replacement to report, and the count stays
    // at one.
    EXPECT_EQ(unseen, 1);
}

TEST_F(CameraExtensionTest, RemovesTheInstalledCopyAndFindingNoneIsNoFailure) {
    carry("1");
    const auto extension = make();
    extension->activate(app());
    main->drain();
    std::vector<std::optional<std::string>> outcomes;
    extension->deactivate([&](std::optional<std::string> failure) { outcomes.push_back(failure); });
    // The installed copy is already gone by now, and that still counts as success.
    extension->deactivate([&](std::optional<std::string> failure) { outcomes.push_back(failure); });
    // Both outcomes are there without a drain, and an empty one means no failure.
    EXPECT_THAT(outcomes, ElementsAre(std::nullopt, std::nullopt));
    EXPECT_FALSE(std::filesystem::exists(installed()));
    EXPECT_FALSE(std::filesystem::exists(folder / "units/x.camera.service"));
}

TEST_F(CameraExtensionTest, AFailedInstallSaysWhy) {
    carry("1");
    std::filesystem::create_directories(folder / "data");
    // A plain file in the folder's place makes the install fail with ENOTDIR, whose number the
    // message must end with.
    platform::writeFileAtomically(folder / "data/SystemExtensions", "a file where the folder goes");
    const auto extension = make();
    extension->activate(app());
    main->drain();
    EXPECT_EQ(extension->state()->kind, Kind::failed);
    EXPECT_THAT(extension->state()->failure, testing::EndsWith("(" + std::to_string(ENOTDIR) + ")"));
}

} // namespace
} // namespace lumivar::sender
