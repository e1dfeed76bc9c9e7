#include "Base/ManualQueue.h"
#include "LumivarCore/wire/FrameReader.h"
#include "LumivarCore/wire/Framing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/resource.h>

namespace {

/// Every allocation of the program, so that a benchmark can tell what one read costs the heap.
std::atomic<long> allocations = 0;

} // namespace

// Not inlined, so that the compiler does not take a free of this memory for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace lumivar {
namespace {

/// One frame in memory, served again and again as a socket with everything at hand would serve it.
class EndlessFrames {
public:
    explicit EndlessFrames(std::size_t payloadSize) : frame_(Framing::headerSize + payloadSize, 0x5a) {
        std::ranges::copy(Framing::header(MessageType::tileFrame, 0, payloadSize), frame_.begin());
    }

    const std::uint8_t* payload() const { return frame_.data() + Framing::headerSize; }

    std::ptrdiff_t operator()(std::span<std::uint8_t> destination) {
        for (auto rest = destination; !rest.empty();) {
            const std::size_t count = std::min(rest.size(), frame_.size() - position_);
            std::memcpy(rest.data(), frame_.data() + position_, count);
            position_ = (position_ + count) % frame_.size();
            rest = rest.subspan(count);
        }
        return std::ssize(destination);
    }

private:
    std::vector<std::uint8_t> frame_;
    std::size_t position_ = 0;
};

long pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

double secondsOf(auto action) {
    const Instant start = Clock::now();
    action();
    benchmark::ClobberMemory();
    return toSeconds(Clock::now() - start);
}

double median(std::vector<double> values) {
    const auto middle = values.begin() + std::ssize(values) / 2;
    std::ranges::nth_element(values, middle);
    return *middle;
}

/// Reads and plain copies of the same payload take turns, so that `ofMemcpy`, the reader's speed as a share of
/// memcpy's, holds on a busy machine too. `newBuffers` and `pageFaults` count what the warm pool should have spared;
/// `allocationsPerRead` is the bookkeeping that a payload still costs the heap.
void largePayloads(benchmark::State& state) {
    constexpr std::size_t rounds = 400;
    const auto size = static_cast<std::size_t>(state.range(0));
    EndlessFrames frames(size);
    BufferPool pool(6, 2s, std::make_shared<ManualQueue>());
    FrameReader reader(pool, std::ref(frames));
    const std::uint8_t* warmBuffer = reader.next()->payload.data();

    std::vector<double> shares(rounds);
    std::size_t round = 0;
    int newBuffers = 0;
    long readAllocations = 0;
    const long faultsBefore = pageFaults();
    for ([[maybe_unused]] const auto iteration : state) {
        const long allocationsBefore = allocations.load(std::memory_order_relaxed);
        const double reading = secondsOf([&] { newBuffers += reader.next()->payload.data() != warmBuffer; });
        readAllocations += allocations.load(std::memory_order_relaxed) - allocationsBefore;
        double copying = 0;
        pool.data(size, [&](std::span<std::uint8_t> buffer) {
            copying = secondsOf([&] { std::memcpy(buffer.data(), frames.payload(), size); });
            return 0;
        });
        shares[round++ % rounds] = copying / reading;
        state.SetIterationTime(reading);
    }
    state.counters["pageFaults"] = static_cast<double>(pageFaults() - faultsBefore);
    state.counters["newBuffers"] = newBuffers;
    state.counters["allocationsPerRead"] =
        static_cast<double>(readAllocations) / static_cast<double>(state.iterations());
    shares.resize(std::min(round, rounds));
    state.counters["ofMemcpy"] = median(shares);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void smallMessages(benchmark::State& state) {
    FrameReader reader(BufferPool::shared(), EndlessFrames(state.range(0)));
    for ([[maybe_unused]] const auto iteration : state)
        benchmark::DoNotOptimize(reader.next());
    state.SetItemsProcessed(state.iterations());
}

// A small update, and whole frames of BC7 at 1080p, 1440p and 5K.
BENCHMARK(largePayloads)->Arg(256 << 10)->Arg(1920 * 1080)->Arg(2560 * 1440)->Arg(5120 * 2880)->UseManualTime();

// A cursor position, and 10 ms of sound.
BENCHMARK(smallMessages)->Arg(9)->Arg(1926);

} // namespace
} // namespace lumivar
