#pragma once

#include <string_view>

/// Makes a plain struct a record of the protocol. The list names its members; these names are the JSON keys, and
/// encoding, decoding and equality all follow. The structured binding is there to stop the build when a member is
/// missing from the list.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define LUMIVAR_RECORD(Type, ...)                                                                                      \
    static constexpr std::string_view fieldNames = #__VA_ARGS__;                                                       \
    void visitFields(auto visit) {                                                                                     \
        visit(__VA_ARGS__);                                                                                            \
    }                                                                                                                  \
    void visitFields(auto visit) const {                                                                               \
        visit(__VA_ARGS__);                                                                                            \
    }                                                                                                                  \
    static void listsEveryMember(const Type& record) {                                                                 \
        [[maybe_unused]] const auto& [__VA_ARGS__] = record;                                                           \
    }                                                                                                                  \
    bool operator==(const Type&) const = default
// NOLINTEND(bugprone-macro-parentheses)

namespace lumivar {

template <class T>
concept Record = requires {
    T::fieldNames;
};

/// Calls `visit(key, field)` for each field of a record.
template <class T, class Visit>
void forEachField(T& record, Visit visit) {
    std::string_view names = T::fieldNames;
    const auto nextKey = [&] {
        names.remove_prefix(names.find_first_not_of(", "));
        const std::string_view key = names.substr(0, names.find(','));
        names.remove_prefix(key.size());
        return key;
    };
    record.visitFields([&](auto&... fields) { (visit(nextKey(), fields), ...); });
}

/// How one member is read. A record that forgives something declares `static constexpr Reading reading(key)`.
enum class Reading {
    strict,
    /// A missing or null member leaves the field as it was initialised.
    mayBeMissing,
    /// So does a member that does not fit the field.
    mayBeInvalid,
};

} // namespace lumivar
