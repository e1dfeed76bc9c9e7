#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivar {

/// A command line, the program's path included. Options match whole words, and unknown ones are ignored.
class Arguments {
public:
    explicit Arguments(std::vector<std::string> words) : words_(std::move(words)) {}

    /// This process's own: a role library's entry is handed nothing.
    static Arguments current();

    const std::vector<std::string>& words() const { return words_; }
    bool has(std::string_view option) const;
    /// The word after the option's first occurrence.
    std::optional<std::string> value(std::string_view option) const;

private:
    std::vector<std::string> words_;
};

} // namespace lumivar
