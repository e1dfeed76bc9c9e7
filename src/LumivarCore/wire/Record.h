#pragma once

#include <string_view>

/// Makes a plain struct a record of the protocol. The list names its members in declaration order; these names are the
/// JSON keys, and encoding, decoding and equality all follow. A member that is left out of the list does not compile.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define LUMIVAR_RECORD(Type, ...)                                                                                      \
    static constexpr std::string_view fieldNames = #__VA_ARGS__;                                                       \
    static void visitFields(auto& record, auto&& visit) {                                                              \
        auto& [__VA_ARGS__] = record;                                                                                  \
        visit(__VA_ARGS__);                                                                                            \
    }                                                                                                                  \
    bool operator==(const Type&) const = default
// NOLINTEND(bugprone-macro-parentheses)

namespace lumivar {

template <typename T>
concept Record = requires {
    T::fieldNames;
};

/// How one member is read. A record that forgives something declares `static constexpr Reading reading(key)`.
enum class Reading {
    strict,
    /// A missing or null member leaves the field as it was initialised.
    mayBeMissing,
    /// So does a member that does not fit the field.
    mayBeInvalid,
};

} // namespace lumivar
