#pragma once

#include <map>
#include <string>
#include <string_view>

namespace lumivar {

/// Translations, read from lines of the form `"English" = "translated";`. Every other line is a comment.
class StringsTable {
public:
    explicit StringsTable(const std::string& contents);

    std::string translate(std::string_view text) const;

private:
    std::map<std::string, std::string, std::less<>> entries_;
};

} // namespace lumivar
