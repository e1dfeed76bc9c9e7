/*
 * Reads translations line by line into a map and looks texts up in it.
 */
#include "LumivarCore/services/StringsTable.h"

#include <iomanip>
#include <sstream>

namespace lumivar {

StringsTable::StringsTable(const std::string& contents) {
    std::istringstream lines(contents);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string english;
        std::string translated;
        char equals = 0;
        // `std::quoted` would also take a bare word, hence the test for a leading quote. What
        // follows the second text, such as the semicolon, is not looked at. Of two entries for one
        // text the first stays.
        if (line.starts_with('"') && words >> std::quoted(english) >> equals >> std::quoted(translated) &&
            equals == '=')
            entries_.emplace(std::move(english), std::move(translated));
    }
}

std::string StringsTable::translate(std::string_view text) const {
    const auto found = entries_.find(text);
    return found == entries_.end() ? std::string(text) : found->second;
}

} // namespace lumivar
