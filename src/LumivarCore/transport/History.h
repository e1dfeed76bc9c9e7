#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace lumivar {

/// The last values of one quantity, oldest first.
class History {
public:
    explicit History(std::size_t capacity) : capacity_(capacity) {}

    void push(double value);

    std::size_t capacity() const { return capacity_; }
    const std::vector<double>& values() const { return values_; }
    /// 0 when there are no values.
    double max() const;
    std::optional<double> last() const;

    bool operator==(const History&) const = default;

private:
    std::size_t capacity_;
    std::vector<double> values_;
};

} // namespace lumivar
