#include "Platform/gpu/Swapchain.h"

#include <gtest/gtest.h>

namespace lumivar::platform::gpu {
namespace {

constexpr std::uint32_t undefined = 0xFFFFFFFF;

VkSurfaceCapabilitiesKHR surface(VkExtent2D current) {
    return {.currentExtent = current, .minImageExtent = {1, 1}, .maxImageExtent = {4096, 4096}};
}

bool operator==(VkExtent2D first, VkExtent2D second) {
    return first.width == second.width && first.height == second.height;
}

TEST(Swapchain, SizesTheImagesByTheWindowOrElseByWhatIsExpected) {
    struct Case {
        VkExtent2D current;
        Size expected;
        bool sizedByImages;
        VkExtent2D images;
    };
    const Case cases[] = {
        // An X window has its size, whatever the caller thinks.
        {{1920, 1080}, {1280, 720}, false, {1920, 1080}},
        // A Wayland surface takes the images' size, and says so.
        {{undefined, undefined}, {1920, 1080}, true, {1920, 1080}},
        // Some drivers report a current size there too, which is only the last one.
        {{800, 600}, {1920, 1080}, true, {1920, 1080}},
        {{undefined, undefined}, {8000, 0}, true, {0, 0}},
        {{undefined, undefined}, {8000, 10}, true, {4096, 10}},
        {{undefined, undefined}, {1920, 1080}, false, {1920, 1080}},
    };
    for (const Case& each : cases)
        EXPECT_TRUE(Swapchain::imageExtent(surface(each.current), each.expected, each.sizedByImages) == each.images)
            << each.expected.width << "x" << each.expected.height;
}

} // namespace
} // namespace lumivar::platform::gpu
