#pragma once

#include "Base/Signal.h"

#include <utility>

namespace lumivar {

/// A value that announces every assignment, also one of an equal value. Lives on its owner's queue.
template <class Value>
class Observable {
public:
    using Listener = typename Signal<Value>::Listener;

    explicit Observable(Value value = {}) : value_(std::move(value)) {}

    const Value& get() const { return value_; }
    const Value& operator*() const { return value_; }
    const Value* operator->() const { return &value_; }

    void set(Value value) {
        willSet_.emit(value);
        value_ = value;
        didSet_.emit(value);
    }

    /// Assigns only a value that differs.
    void update(Value value) {
        if (!(value == value_)) set(std::move(value));
    }

    /// The listener gets the new value while `get` still answers the old one.
    Subscription onWillSet(Listener listener) const { return willSet_.connect(std::move(listener)); }
    Subscription onDidSet(Listener listener) const { return didSet_.connect(std::move(listener)); }

    /// Calls the listener now, and after every assignment.
    Subscription observe(Listener listener) const {
        listener(value_);
        return onDidSet(std::move(listener));
    }

private:
    Value value_;
    Signal<Value> willSet_;
    Signal<Value> didSet_;
};

} // namespace lumivar
