#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumivar {

/// An enumeration that travels and is stored as text. Beside it stands `constexpr auto rawTexts(E)`, an array with the
/// text of each case in declaration order.
template <class E>
concept TextEnum = requires(E value) {
    rawTexts(value);
};

/// An enumeration that travels and is stored as the position of its case. Beside it stands `constexpr E lastCase(E)`.
template <class E>
concept NumberEnum = requires(E value) {
    lastCase(value);
};

template <class E>
constexpr std::size_t caseCount() {
    if constexpr (TextEnum<E>) {
        return rawTexts(E{}).size();
    } else {
        return static_cast<std::size_t>(lastCase(E{})) + 1;
    }
}

/// Every case, in declaration order.
template <class E>
constexpr auto allCases() {
    std::array<E, caseCount<E>()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i)
        cases[i] = static_cast<E>(i);
    return cases;
}

template <TextEnum E>
constexpr std::string_view rawValue(E value) {
    return rawTexts(value)[static_cast<std::size_t>(value)];
}

template <NumberEnum E>
constexpr std::uint8_t rawValue(E value) {
    return static_cast<std::uint8_t>(value);
}

/// The case with exactly this text.
template <TextEnum E>
constexpr std::optional<E> fromRawValue(std::string_view text) {
    for (E value : allCases<E>()) {
        if (rawValue(value) == text) return value;
    }
    return std::nullopt;
}

template <NumberEnum E>
constexpr std::optional<E> fromRawValue(std::int64_t number) {
    if (number < 0 || number > rawValue(lastCase(E{}))) return std::nullopt;
    return static_cast<E>(number);
}

} // namespace lumivar
