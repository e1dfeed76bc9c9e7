#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace lumivar {

/// Wraps a callback so that it does nothing once `owner` is gone, and keeps the owner alive while it runs. For objects
/// that are shared between queues.
template <class Owner, class Callback>
auto weakly(std::weak_ptr<Owner> owner, Callback callback) {
    return [owner = std::move(owner), callback = std::move(callback)](auto&&... arguments) mutable {
        if (const auto alive = owner.lock()) std::invoke(callback, std::forward<decltype(arguments)>(arguments)...);
    };
}

/// A member that lets an object hand out callbacks which capture `this` and may outlive it:
///
///     queue_->post(lifetime_.guard([this] { ... }));
///
/// The callbacks may travel through any thread, but must be called on the queue on which the object is destroyed.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    template <class Callback>
    auto guard(Callback callback) const {
        return [alive = std::weak_ptr(token_), callback = std::move(callback)](auto&&... arguments) mutable {
            if (!alive.expired()) std::invoke(callback, std::forward<decltype(arguments)>(arguments)...);
        };
    }

    /// Silences every callback handed out so far; later ones work.
    void renew() { token_ = std::make_shared<char>(); }

private:
    std::shared_ptr<char> token_ = std::make_shared<char>();
};

} // namespace lumivar
