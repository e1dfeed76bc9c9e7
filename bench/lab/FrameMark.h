#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace lumivar::bench {

/// The clock on which a painter and a reader note their moments: one for all the lab's hosts, which share the machine.
inline std::int64_t nowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

inline void sleepUntil(std::int64_t nanoseconds) {
    const timespec until{static_cast<time_t>(nanoseconds / 1'000'000'000),
                         static_cast<long>(nanoseconds % 1'000'000'000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

/// A frame's number, painted into the picture's top-left corner as a row of black and white cells, so that a reader
/// of any screen that shows the picture knows which frame it sees. A cell is 8 pixels, two whole 4x4 blocks, so that
/// lossy tiles keep it; a parity cell rejects a picture caught half drawn.
struct FrameMark {
    static constexpr int bits = 20;
    static constexpr int cell = 8;
    static constexpr int width = (bits + 1) * cell;
    static constexpr int height = cell;

    /// Whether the cell is white in the mark of `number`.
    static bool lit(std::uint32_t number, int cell) {
        if (cell < bits) return (number >> cell & 1) != 0;
        return __builtin_parity(number & ((1u << bits) - 1)) != 0;
    }

    /// The number shown by the cells' brightness, read at their centres; none when the parity disagrees.
    template <typename Brightness>
    static std::optional<std::uint32_t> read(Brightness brightness) {
        std::uint32_t number = 0;
        bool parity = false;
        for (int index = 0; index <= bits; ++index) {
            const bool white = brightness(index * cell + cell / 2, cell / 2) > 128;
            if (index < bits)
                number |= static_cast<std::uint32_t>(white) << index;
            else
                parity = white;
        }
        if (parity != (__builtin_parity(number) != 0)) return std::nullopt;
        return number;
    }
};

} // namespace lumivar::bench
