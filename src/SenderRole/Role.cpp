#include "LumivarSenderKit/app/SenderLaunch.h"
#include "SenderUpdates/FeedUpdates.h"

#include <cstdint>

/// What the launcher looks up in this library.
extern "C" [[gnu::visibility("default")]] std::int32_t zur_role_main() {
    lumivar::sender::SenderLaunch::run([] { lumivar::sender::FeedUpdates::install(); });
}
