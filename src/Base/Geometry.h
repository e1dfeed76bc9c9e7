/*
 * Points, sizes and rectangles over any number type, with aliases for int and double. A rectangle
 * stores its origin and extent and derives the far edges; intersecting and uniting work on the
 * four edges and turn them back into an extent. Emptiness is decided by the size alone, and both
 * operations depend on it.
 */
#pragma once

#include <algorithm>

namespace lumivar {

template <class Number>
struct BasicPoint {
    Number x = 0;
    Number y = 0;

    friend bool operator==(const BasicPoint&, const BasicPoint&) = default;
};

template <class Number>
struct BasicSize {
    Number width = 0;
    Number height = 0;

    // Negated so that a NaN side counts as empty, as zero and negative ones do.
    constexpr bool empty() const { return !(width > 0 && height > 0); }

    friend bool operator==(const BasicSize&, const BasicSize&) = default;
};

/// The origin is the top left corner; the right and bottom edges lie outside.
template <class Number>
struct BasicRect {
    Number x = 0;
    Number y = 0;
    Number width = 0;
    Number height = 0;

    static constexpr BasicRect of(BasicSize<Number> size) { return {0, 0, size.width, size.height}; }
    static constexpr BasicRect between(Number left, Number top, Number right, Number bottom) {
        return {left, top, right - left, bottom - top};
    }

    constexpr Number right() const { return x + width; }
    constexpr Number bottom() const { return y + height; }
    constexpr BasicPoint<Number> origin() const { return {x, y}; }
    constexpr BasicSize<Number> size() const { return {width, height}; }
    constexpr bool empty() const { return size().empty(); }

    constexpr bool contains(BasicPoint<Number> point) const {
        // With x = 0 and width = 10, 9 is inside and 10 is not, so rectangles that touch share no
        // point.
        return point.x >= x && point.x < right() && point.y >= y && point.y < bottom();
    }

    constexpr BasicRect translated(Number dx, Number dy) const { return {x + dx, y + dy, width, height}; }

    constexpr BasicRect intersected(const BasicRect& other) const {
        const auto common = between(std::max(x, other.x), std::max(y, other.y), std::min(right(), other.right()),
                                    std::min(bottom(), other.bottom()));
        // Ranges 0 to 10 and 20 to 30 give left 20 and right 10, a width of -10; such results
        // become the zero rectangle.
        return common.empty() ? BasicRect{} : common;
    }

    constexpr BasicRect united(const BasicRect& other) const {
        // An empty rectangle must not stretch the result to its origin: the zero one united with
        // {5, 5, 10, 10} would otherwise give {0, 0, 15, 15}.
        if (empty()) return other;
        if (other.empty()) return *this;
        return between(std::min(x, other.x), std::min(y, other.y), std::max(right(), other.right()),
                       std::max(bottom(), other.bottom()));
    }

    friend bool operator==(const BasicRect&, const BasicRect&) = default;
};

using Point = BasicPoint<int>;
using Size = BasicSize<int>;
using Rect = BasicRect<int>;

using PointF = BasicPoint<double>;
using SizeF = BasicSize<double>;
using RectF = BasicRect<double>;

} // namespace lumivar
