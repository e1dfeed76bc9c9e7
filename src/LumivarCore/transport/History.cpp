/*
 * Keeps a bounded window of values by appending at the back and dropping the oldest from the
 * front.
 */
#include "LumivarCore/transport/History.h"

#include <algorithm>

namespace lumivar {

void History::push(double value) {
    values_.push_back(value);
    // With capacity 0 the history is empty again after each push.
    if (values_.size() > capacity_) values_.erase(values_.begin());
}

double History::max() const {
    return values_.empty() ? 0 : std::ranges::max(values_);
}

std::optional<double> History::last() const {
    return values_.empty() ? std::nullopt : std::optional(values_.back());
}

} // namespace lumivar
