#pragma once

#include <mutex>
#include <utility>

namespace lumivar {

/// A value that several threads share, reachable only with its lock held.
template <class Value>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(Value value) : value_(std::move(value)) {}

    /// Answers what `use` answers, by value, so that no reference leaves the lock.
    template <class Use>
    auto with(Use&& use) {
        const std::lock_guard lock(mutex_);
        return std::forward<Use>(use)(value_);
    }

    template <class Use>
    auto with(Use&& use) const {
        const std::lock_guard lock(mutex_);
        return std::forward<Use>(use)(value_);
    }

    Value get() const {
        return with([](const Value& value) { return value; });
    }

    Value exchange(Value next) {
        return with([&](Value& value) { return std::exchange(value, std::move(next)); });
    }

    /// The old value is destroyed outside the lock.
    void set(Value next) { exchange(std::move(next)); }

private:
    mutable std::mutex mutex_;
    Value value_{};
};

} // namespace lumivar
