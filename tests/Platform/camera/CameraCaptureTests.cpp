// Runs on a lab host, whose PipeWire has no camera but the ones that a test publishes.

#include "Platform/camera/PipeWireCameraCapture.h"
#include "Platform/camera/PipeWireCameraSource.h"
#include "Platform/pipewire/PipeWireConnection.h"
#include "Platform/posix/Process.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

namespace lumivar::platform {
namespace {

using Capture = PipeWireCameraCapture;

/// The name of the camera that a capture opens now, or what kept it from opening.
std::string opened() {
    auto result = Capture::open([](const PixelBuffer&) {});
    if (const auto* capture = std::get_if<std::unique_ptr<Capture>>(&result)) return (*capture)->name();
    return std::get<Capture::Failure>(result) == Capture::Failure::noCamera ? "(no camera)" : "(refused)";
}

std::unique_ptr<PipeWireCameraSource> publish(const std::string& name, const std::string& description) {
    return PipeWireCameraSource::publish({.name = name, .description = description}, [](bool) {});
}

void configureDefault(const std::string& name) {
    const auto result = runProcess(
        {{"pw-metadata", "0", "default.configured.video.source", R"({"name":")" + name + R"("})", "Spa:String:JSON"}},
        test::patience);
    ASSERT_TRUE(result.succeeded()) << result.errors;
}

TEST(CameraCaptureTest, RecordsTheDefaultCameraAndKnowsItsName) {
    // Kept through the cameras' coming and going, as the setup checklist keeps it.
    PipeWireConnection search("lumivar.camera-search");
    EXPECT_FALSE(Capture::available(search));
    EXPECT_EQ(opened(), "(no camera)");

    auto first = publish("lumivar-first-camera", "First Camera");
    ASSERT_TRUE(first);
    EXPECT_TRUE(test::eventually([] { return opened() == "First Camera"; })) << opened();
    EXPECT_TRUE(Capture::available(search));

    // The one that the user chose, not the first one found.
    auto second = publish("lumivar-second-camera", "Second Camera");
    ASSERT_TRUE(second);
    configureDefault("lumivar-second-camera");
    EXPECT_TRUE(test::eventually([] { return opened() == "Second Camera"; })) << opened();
    configureDefault("lumivar-first-camera");
    EXPECT_TRUE(test::eventually([] { return opened() == "First Camera"; })) << opened();

    first.reset();
    second.reset();
    EXPECT_TRUE(test::eventually([&] { return !Capture::available(search); }));
}

} // namespace
} // namespace lumivar::platform
