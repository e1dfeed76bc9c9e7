/*
 * Reads this process's command line as whole words and looks options up in them.
 */
#include "LumivarCore/services/launch/Arguments.h"

#include "Platform/posix/Files.h"

#include <algorithm>
#include <sstream>

namespace lumivar {

Arguments Arguments::current() {
    // The kernel separates the words with NUL bytes; an unreadable file gives no words.
    std::istringstream line(platform::readFile("/proc/self/cmdline").value_or(""));
    std::vector<std::string> words;
    for (std::string word; std::getline(line, word, '\0');)
        words.push_back(word);
    return Arguments(std::move(words));
}

bool Arguments::has(std::string_view option) const {
    return std::ranges::find(words_, option) != words_.end();
}

std::optional<std::string> Arguments::value(std::string_view option) const {
    const auto found = std::ranges::find(words_, option);
    // The distance is 0 for a missing option and 1 for one that is the last word.
    if (words_.end() - found < 2) return std::nullopt;
    return found[1];
}

} // namespace lumivar
