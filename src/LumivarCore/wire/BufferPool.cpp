#include "LumivarCore/wire/BufferPool.h"

#include "Base/Guarded.h"
#include "Base/Lifetime.h"
#include "Base/Log.h"
#include "Base/SerialQueue.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>
#include <sys/mman.h>
#include <unordered_map>
#include <vector>

namespace lumivar {
namespace {

using Buffer = std::span<std::uint8_t>;

/// Coarse, so that one buffer serves frames of many slightly different sizes.
constexpr std::size_t granule = std::size_t{1} << 20;

/// Lets the buffer that caused a trim pass, and its neighbours in time, be past their limit when the pass runs.
constexpr Duration trimSlack = 50ms;

/// Far more than the buffers that are out at once; beyond it, the memory of a loan goes back to the heap.
constexpr std::size_t keptLoans = 64;

Buffer mapBuffer(std::size_t atLeast) {
    const std::size_t size = (atLeast + granule - 1) / granule * granule;
    void* start = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) {
        logLine(fmt::format("BufferPool: mmap of {} bytes failed", size));
        std::abort();
    }
    return {static_cast<std::uint8_t*>(start), size};
}

} // namespace

/// The pool's memory, kept alive by the pool and by every buffer that is out. Any thread.
class BufferPool::Store : public std::enable_shared_from_this<Store> {
public:
    Store(std::size_t keep, Duration idle, QueueRef trimQueue)
        : keep_(keep), idle_(idle), trimQueue_(std::move(trimQueue)) {
        state_.with([](State& state) { state.loans.reserve(keptLoans); });
    }

    ~Store() {
        for (const Free& entry : state_.get().free)
            unmap(entry.buffer);
        for (const Loan& loan : state_.get().loans)
            ::operator delete(loan.memory);
    }

    /// The first `length` bytes of `buffer`, which comes back when the last copy of them is gone.
    Bytes lend(Buffer buffer, std::size_t length) {
        std::shared_ptr<const void> owner(buffer.data(), Return{this, buffer}, LoanAllocator<char>{shared_from_this()});
        return {std::move(owner), buffer.first(length)};
    }

    Buffer take(std::size_t size) {
        if (const auto reused = state_.with([&](State& state) { return state.takeSmallest(size); })) return *reused;
        const Buffer buffer = mapBuffer(size);
        state_.with([&](State& state) { state.owned[buffer.data()] = buffer.size(); });
        return buffer;
    }

    void giveBack(Buffer buffer) {
        const Instant now = trimQueue_->now();
        std::optional<Buffer> surplus;
        const bool trimWasScheduled = state_.with([&](State& state) {
            state.free.push_back({buffer, now});
            if (state.free.size() > keep_) surplus = state.takeSmallest(0);
            return std::exchange(state.trimScheduled, true);
        });
        if (surplus) unmap(*surplus);
        if (!trimWasScheduled) scheduleTrim();
    }

    std::optional<std::size_t> capacity(const void* start) const {
        return state_.with([&](const State& state) {
            const auto entry = state.owned.find(start);
            return entry == state.owned.end() ? std::nullopt : std::optional(entry->second);
        });
    }

    void addUnmapObserver(UnmapObserver observer) {
        state_.with([&](State& state) { state.observers.push_back(std::move(observer)); });
    }

private:
    struct Free {
        Buffer buffer;
        Instant since;
    };

    /// The memory in which a shared pointer counted the holders of an earlier payload.
    struct Loan {
        void* memory;
        std::size_t size;
    };

    /// Runs when the last holder of a payload lets go. The allocator of its count keeps the store alive until then.
    struct Return {
        Store* store;
        Buffer buffer;

        void operator()(const void*) const { store->giveBack(buffer); }
    };

    /// Serves the one allocation of a payload, that of its count, from the memory of earlier payloads: so a warm pool
    /// lends without touching the heap.
    template <class T>
    struct LoanAllocator {
        using value_type = T;

        std::shared_ptr<Store> store;

        explicit LoanAllocator(std::shared_ptr<Store> owner) : store(std::move(owner)) {}
        template <class U>
        explicit LoanAllocator(const LoanAllocator<U>& other) : store(other.store) {}

        T* allocate(std::size_t count) { return static_cast<T*>(store->takeLoan(count * sizeof(T))); }
        void deallocate(T* memory, std::size_t count) { store->giveBackLoan(memory, count * sizeof(T)); }

        template <class U>
        bool operator==(const LoanAllocator<U>& other) const {
            return store == other.store;
        }
    };

    void* takeLoan(std::size_t size) {
        void* const recycled = state_.with([&](State& state) -> void* {
            const auto fits = std::ranges::find(state.loans, size, &Loan::size);
            if (fits == state.loans.end()) return nullptr;
            void* const memory = fits->memory;
            state.loans.erase(fits);
            return memory;
        });
        return recycled ? recycled : ::operator new(size);
    }

    void giveBackLoan(void* memory, std::size_t size) {
        const bool kept = state_.with([&](State& state) {
            if (state.loans.size() >= keptLoans) return false;
            state.loans.push_back({memory, size});
            return true;
        });
        if (!kept) ::operator delete(memory);
    }

    struct State {
        /// In the order in which they came back.
        std::vector<Free> free;
        /// The size of every mapped buffer, free or out.
        std::unordered_map<const void*, std::size_t> owned;
        bool trimScheduled = false;
        std::vector<UnmapObserver> observers;
        std::vector<Loan> loans;

        /// The best fit, which keeps the big buffers for the big payloads; among equals, the one free for longest.
        std::optional<Buffer> takeSmallest(std::size_t atLeast) {
            auto best = free.end();
            for (auto entry = free.begin(); entry != free.end(); ++entry) {
                const std::size_t size = entry->buffer.size();
                if (size >= atLeast && (best == free.end() || size < best->buffer.size())) best = entry;
            }
            if (best == free.end()) return std::nullopt;
            const Buffer buffer = best->buffer;
            free.erase(best);
            return buffer;
        }
    };

    void scheduleTrim() {
        trimQueue_->postAfter(idle_ + trimSlack, weakly(weak_from_this(), [this] { trim(); }));
    }

    void trim() {
        const auto isStale = [limit = trimQueue_->now() - idle_](const Free& entry) { return entry.since <= limit; };
        std::vector<Free> stale;
        const bool anyLeft = state_.with([&](State& state) {
            std::copy_if(state.free.begin(), state.free.end(), std::back_inserter(stale), isStale);
            std::erase_if(state.free, isStale);
            state.trimScheduled = !state.free.empty();
            return state.trimScheduled;
        });
        for (const Free& entry : stale)
            unmap(entry.buffer);
        if (anyLeft) scheduleTrim();
    }

    void unmap(Buffer buffer) {
        const auto observers = state_.with([&](State& state) {
            state.owned.erase(buffer.data());
            return state.observers;
        });
        for (const UnmapObserver& observer : observers)
            observer(buffer.data());
        munmap(buffer.data(), buffer.size());
    }

    const std::size_t keep_;
    const Duration idle_;
    const QueueRef trimQueue_;
    Guarded<State> state_;
};

BufferPool& BufferPool::shared() {
    // Never destroyed: a connection's reader may still be at work while the process exits.
    static auto* const pool = new BufferPool(6, 2s, std::make_shared<SerialQueue>("lumivar.pool"));
    return *pool;
}

BufferPool::BufferPool(std::size_t keep, Duration idle, QueueRef trimQueue)
    : store_(std::make_shared<Store>(keep, idle, std::move(trimQueue))) {}

Bytes BufferPool::data(std::size_t capacity, const Fill& fill) {
    if (capacity == 0) return {};
    const Buffer buffer = store_->take(capacity);
    const Bytes loan = store_->lend(buffer, capacity);
    const std::size_t written = fill(buffer.first(capacity));
    return written == 0 ? Bytes() : loan.slice(0, written);
}

std::optional<std::size_t> BufferPool::capacity(const void* start) const {
    return store_->capacity(start);
}

void BufferPool::addUnmapObserver(UnmapObserver observer) {
    store_->addUnmapObserver(std::move(observer));
}

} // namespace lumivar
