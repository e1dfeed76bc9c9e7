// Holds a sound tap until it is killed, so that a test can see what a crash leaves behind.
#include "Platform/audio/PipeWireSoundTaps.h"

#include <unistd.h>

int main() {
    lumivar::platform::PipeWireSoundTaps taps;
    const auto tap = taps.start(
        "Lumivar", [](int, int, std::span<const float>) {}, [] {});
    if (!tap) return 1;
    for (;;)
        pause();
}
