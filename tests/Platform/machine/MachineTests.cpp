#include "Platform/machine/Machine.h"

#include <gtest/gtest.h>

namespace lumivar::platform {
namespace {

TEST(SystemName, IsWhatOsReleaseCallsThisSystem) {
    const struct {
        std::string_view osRelease;
        std::string_view shown;
    } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        // Single quotes, a quote taken as it is, and a value without quotes.
        {"PRETTY_NAME='Ubuntu 24.04 LTS'", "Ubuntu 24.04 LTS"},
        {R"(PRETTY_NAME="Our \"Edge\" build")", R"(Our "Edge" build)"},
        {"PRETTY_NAME=Arch", "Arch"},
        // Without a pretty name, the name and the version, in any order; comments and odd lines count for nothing.
        {"# from the vendor\nVERSION_ID=39\nnonsense\nNAME=Fedora Linux", "Fedora Linux 39"},
        {"NAME=\"Alpine Linux\"", "Alpine Linux"},
        {"PRETTY_NAME=\"\"\nNAME=Gentoo", "Gentoo"},
        {"VERSION_ID=12", "Linux"},
        {"", "Linux"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(systemName(each.osRelease), each.shown) << each.osRelease;
}

} // namespace
} // namespace lumivar::platform
