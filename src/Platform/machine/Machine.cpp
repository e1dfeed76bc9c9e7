#include "Platform/machine/Machine.h"

#include "Platform/posix/Files.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace lumivar::platform {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string prettyHostName() {
    constexpr std::string_view key = "PRETTY_HOSTNAME=";
    std::istringstream lines(readFile("/etc/machine-info").value_or(""));
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(key)) continue;
        std::string name = line.substr(key.size());
        if (name.starts_with('"')) std::istringstream(name) >> std::quoted(name);
        return name;
    }
    return "";
}

} // namespace

std::string modelIdentifier() {
    return readValue("/sys/class/dmi/id/product_name").value_or("");
}

std::optional<std::string> computerName() {
    if (std::string name = prettyHostName(); !name.empty()) return name;
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, HOST_NAME_MAX) != 0 || name[0] == '\0') return std::nullopt;
    return name;
}

std::vector<std::string> preferredLanguages() {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (locale.empty()) locale = variable(name);

    std::vector<std::string> codes;
    std::istringstream locales(variable("LANGUAGE") + ':' + locale);
    for (std::string entry; std::getline(locales, entry, ':');) {
        const std::string code = entry.substr(0, entry.find_first_of("_-.@"));
        if (!code.empty() && code != "C" && code != "POSIX") codes.push_back(code);
    }
    return codes;
}

} // namespace lumivar::platform
