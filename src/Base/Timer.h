#pragma once

#include "Base/Agenda.h"

#include <memory>

namespace lumivar {

/// Owns a delayed or repeating task: dropping or replacing the timer cancels it. After a cancel on the task's own queue
/// (also from within the task) it never runs again; a cancel from elsewhere does not wait for a run that has begun.
class [[nodiscard]] Timer {
public:
    Timer() = default;
    Timer(std::weak_ptr<Agenda> agenda, std::weak_ptr<Agenda::Entry> entry)
        : agenda_(std::move(agenda)), entry_(std::move(entry)) {}
    Timer(Timer&&) noexcept = default;
    ~Timer() { cancel(); }

    Timer& operator=(Timer other) noexcept {
        agenda_.swap(other.agenda_);
        entry_.swap(other.entry_);
        return *this;
    }

    /// Whether the task will still run.
    bool pending() const {
        const auto entry = entry_.lock();
        return entry && entry->pending;
    }

    void cancel() {
        const auto agenda = agenda_.lock();
        const auto entry = entry_.lock();
        if (agenda && entry) agenda->cancel(*entry);
    }

private:
    std::weak_ptr<Agenda> agenda_;
    std::weak_ptr<Agenda::Entry> entry_;
};

} // namespace lumivar
