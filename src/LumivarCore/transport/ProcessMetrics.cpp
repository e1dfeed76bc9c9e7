/*
 * Samples the CPU load and memory use of this process. The load is the processor time used since
 * the previous sample over the wall time passed, so the constructor takes the first readings as a
 * baseline.
 */
#include "LumivarCore/transport/ProcessMetrics.h"

#include "Platform/posix/Files.h"

#include <ctime>
#include <utility>

namespace lumivar {
namespace {

Duration cpuTime() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

std::uint64_t footprint() {
    const std::string status = platform::readFile("/proc/self/status").value_or("");
    std::uint64_t kibibytes = 0;
    // The leading newline makes a name match only at the start of a line. strtoull skips the
    // blanks before the number and stops at the unit; an absent field adds nothing.
    for (const std::string_view field : {"\nRssAnon:", "\nRssShmem:", "\nVmSwap:"})
        if (const std::size_t at = status.find(field); at != std::string::npos)
            kibibytes += std::strtoull(status.c_str() + at + field.size(), nullptr, 10);
    return kibibytes * 1024;
}

} // namespace

ProcessMetrics::ProcessMetrics() : lastCPU_(cpuTime()), lastWall_(Clock::now()) {}

ProcessMetrics::Sample ProcessMetrics::sample() {
    const Duration cpu = cpuTime();
    const Instant wall = Clock::now();
    const double busy = toSeconds(cpu - std::exchange(lastCPU_, cpu));
    const double elapsed = toSeconds(wall - std::exchange(lastWall_, wall));
    // Several busy threads can exceed 100: 3 s of processor time within 2 s gives 150.
    return {.cpuPercent = elapsed > 0 ? busy / elapsed * 100 : 0, .memoryBytes = footprint()};
}

} // namespace lumivar
