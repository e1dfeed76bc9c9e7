#pragma once

#include <cstdint>
#include <utility>

// Vectors as wide as the instruction set of the including file. Everything here has internal linkage: the linker
// would otherwise be free to serve a baseline caller with the copy that was compiled for AVX-512.
namespace lumivar::sender {
namespace {

#if defined(__AVX512F__)
constexpr int lanes = 16;
#elif defined(__AVX2__)
constexpr int lanes = 8;
#else
constexpr int lanes = 4;
#endif

using Floats = float __attribute__((vector_size(4 * lanes)));
/// Also what a comparison yields: all bits set where it holds.
using Ints = int32_t __attribute__((vector_size(4 * lanes)));
using Words = uint32_t __attribute__((vector_size(4 * lanes)));

inline Floats everyLane(float value) {
    return Floats{} + value;
}

inline Floats toFloats(Words value) {
    return __builtin_convertvector(Ints(value), Floats);
}

/// Truncates values from 0 to 2^31.
inline Words toWords(Floats value) {
    return Words(__builtin_convertvector(value, Ints));
}

inline Floats min(Floats a, Floats b) {
    return a < b ? a : b;
}

inline Floats max(Floats a, Floats b) {
    return a > b ? a : b;
}

inline Floats clamp(Floats value, float low, float high) {
    return min(max(value, everyLane(low)), everyLane(high));
}

/// The nearest whole number from 0 to `high`, halves going up.
inline Words roundClamped(Floats value, float high) {
    return toWords(clamp(value + 0.5f, 0, high));
}

inline Floats sqrt(Floats value) {
    Floats root;
    for (int lane = 0; lane < lanes; ++lane)
        root[lane] = __builtin_sqrtf(value[lane]);
    return root;
}

/// Every second lane of `a` followed by `b`, starting at lane `first`.
template <int first>
Words everySecond(Words a, Words b) {
    return [&]<int... lane>(std::integer_sequence<int, lane...>) {
        return __builtin_shufflevector(a, b, (2 * lane + first)...);
    }
    (std::make_integer_sequence<int, lanes>{});
}

/// One colour in each lane, its channels from 0 to 255.
struct Colors {
    Floats r, g, b;
};

inline Colors operator+(const Colors& x, const Colors& y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b};
}

inline Colors operator-(const Colors& x, const Colors& y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b};
}

inline Colors operator+(const Colors& x, float offset) {
    return {x.r + offset, x.g + offset, x.b + offset};
}

template <typename Factor>
Colors operator*(const Colors& x, Factor factor) {
    return {x.r * factor, x.g * factor, x.b * factor};
}

inline Floats dot(const Colors& x, const Colors& y) {
    return x.r * y.r + x.g * y.g + x.b * y.b;
}

inline Colors select(Ints condition, const Colors& x, const Colors& y) {
    return {condition ? x.r : y.r, condition ? x.g : y.g, condition ? x.b : y.b};
}

} // namespace
} // namespace lumivar::sender
