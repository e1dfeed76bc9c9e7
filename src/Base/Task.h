#pragma once

#include <concepts>
#include <memory>
#include <utility>

namespace lumivar {

/// A piece of work for a queue. Unlike `std::function` it may own things that cannot be copied.
class Task {
public:
    Task() = default;

    template <class Work>
    requires(!std::same_as<Work, Task> && std::invocable<Work&>) Task(Work work)
        : work_(std::make_unique<Holder<Work>>(std::move(work))) {}

    explicit operator bool() const { return work_ != nullptr; }
    void operator()() const { work_->run(); }

private:
    struct Runnable {
        virtual ~Runnable() = default;
        virtual void run() = 0;
    };

    template <class Work>
    struct Holder final : Runnable {
        explicit Holder(Work held) : work(std::move(held)) {}
        void run() override { work(); }
        Work work;
    };

    std::unique_ptr<Runnable> work_;
};

} // namespace lumivar
