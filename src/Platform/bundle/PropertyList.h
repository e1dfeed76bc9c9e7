#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lumivar::platform {

/// The texts, flags and integers at the top of a property list. A key of another type reads as absent.
class PropertyList {
public:
    using Value = std::variant<std::string, bool, std::int64_t>;

    PropertyList() = default;
    explicit PropertyList(std::map<std::string, Value, std::less<>> values) : values_(std::move(values)) {}

    /// Reads the XML or the binary form. Nothing unless it is well-formed, of a sane size, and a dictionary.
    static std::optional<PropertyList> parse(std::string_view contents);

    std::optional<std::string> text(std::string_view key) const { return get<std::string>(key); }
    std::optional<std::int64_t> integer(std::string_view key) const { return get<std::int64_t>(key); }
    bool flag(std::string_view key) const { return get<bool>(key).value_or(false); }

private:
    template <class Type>
    std::optional<Type> get(std::string_view key) const {
        const auto found = values_.find(key);
        if (found == values_.end() || !std::holds_alternative<Type>(found->second)) return std::nullopt;
        return std::get<Type>(found->second);
    }

    std::map<std::string, Value, std::less<>> values_;
};

} // namespace lumivar::platform
