/*
 * Measures the process's resident memory around a release of driver pages, then uses the driver
 * again to show that it still works.
 */
#include "Platform/gpu/DriverPages.h"
#include "Platform/gpu/Instance.h"
#include "Platform/posix/Files.h"

#include <gtest/gtest.h>

#include <regex>

namespace lumivar::platform::gpu {
namespace {

std::size_t residentBytes() {
    static const std::regex resident(R"(VmRSS:\s+(\d+) kB)");
    std::smatch found;
    const std::string status = readFile("/proc/self/status").value_or("");
    // The kernel reports kB, hence the factor; 0 stands for a file or line that could not be read.
    return std::regex_search(status, found, resident) ? std::stoull(found[1]) * 1024 : 0;
}

TEST(DriverPages, ASoftwareDriversCodeLeavesTheResidentSetAndComesBackWhenUsed) {
    const auto instance = Instance::make();
    const auto adapters = instance->adapters();
    ASSERT_FALSE(adapters.empty()) << "no Vulkan device (install mesa-vulkan-drivers)";
    const std::size_t before = residentBytes();
    const std::size_t released = DriverPages::release();
    EXPECT_GT(released, 1u << 20);
    // Only half of the released amount must show up as a drop, which leaves room for other memory
    // that becomes resident meanwhile.
    EXPECT_LT(residentBytes(), before - released / 2);
    // What was let go is read again, and the driver answers as before.
    EXPECT_EQ(instance->adapters().front().name, adapters.front().name);
    EXPECT_EQ(Instance::make()->adapters().size(), adapters.size());
}

} // namespace
} // namespace lumivar::platform::gpu
