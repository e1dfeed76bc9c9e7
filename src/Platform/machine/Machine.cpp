#include "Platform/machine/Machine.h"

#include "Platform/posix/Files.h"

#include <unistd.h>

#include <algorithm>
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

/// An os-release value: quoted with double or single quotes, in which a backslash takes the next character as it is,
/// or bare.
std::string unquoted(std::string_view value) {
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
        return std::string(value);
    std::string text;
    for (std::size_t at = 1; at + 1 < value.size(); ++at) {
        if (value[at] == '\\' && at + 2 < value.size()) ++at;
        text += value[at];
    }
    return text;
}

} // namespace

std::string systemName(std::string_view osRelease) {
    std::string pretty, name, version;
    while (!osRelease.empty()) {
        const std::size_t end = std::min(osRelease.find('\n'), osRelease.size());
        const std::string_view line = osRelease.substr(0, end);
        osRelease.remove_prefix(std::min(end + 1, osRelease.size()));
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        std::string* field = key == "PRETTY_NAME"  ? &pretty
                             : key == "NAME"       ? &name
                             : key == "VERSION_ID" ? &version
                                                   : nullptr;
        if (field) *field = unquoted(line.substr(equals + 1));
    }
    if (!pretty.empty()) return pretty;
    if (name.empty()) return "Linux";
    return version.empty() ? name : name + ' ' + version;
}

std::string systemName() {
    // The first file is the administrator's, the second the one that the system ships.
    const auto text = readFile("/etc/os-release");
    return systemName(text ? *text : readFile("/usr/lib/os-release").value_or(""));
}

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
