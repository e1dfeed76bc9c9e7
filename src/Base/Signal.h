#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace lumivar {

/// Keeps a listener connected for as long as it is held. Either it or its source may go first.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<void> listener) : listener_(std::move(listener)) {}
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&&) noexcept = default;

    explicit operator bool() const { return listener_ != nullptr; }
    void cancel() { listener_.reset(); }

private:
    std::shared_ptr<void> listener_;
};

/// An event with any number of listeners, called in the order in which they connected. A listener may connect, cancel,
/// emit, or destroy the signal. Everything happens on the owner's queue.
template <class... Arguments>
class Signal {
public:
    using Listener = std::function<void(const Arguments&...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    Subscription connect(Listener listener) const {
        std::erase_if(listeners_, [](const auto& known) { return known.expired(); });
        auto held = std::make_shared<Listener>(std::move(listener));
        listeners_.push_back(held);
        return Subscription(std::move(held));
    }

    void emit(const Arguments&... arguments) {
        const auto listeners = listeners_;
        for (const auto& known : listeners)
            if (const auto listener = known.lock()) (*listener)(arguments...);
    }

private:
    /// Mutable, so that a `const Signal&` is the right to listen without the right to emit.
    mutable std::vector<std::weak_ptr<Listener>> listeners_;
};

} // namespace lumivar
