/*
 * Keeps an app's menu entry and icon below the data folder, and uses that entry to look the app up
 * again. Installing checks the bundle's texts, then writes the icon if there is one, then the
 * entry, whose last line records the bundle's path. Looking up reads that line back and accepts
 * the path only if the bundle there still has the identifier asked for.
 */
#include "Platform/applications/DesktopEntry.h"

#include <fmt/core.h>

#include <system_error>

namespace lumivar::platform::DesktopEntry {
namespace {

// The leading newline ties the key to the start of a line, so the same text within a name or
// command is not taken for it.
constexpr std::string_view bundleKey = "\nX-Bundle=";

Path entryFile(const std::string& identifier, const Folders& folders) {
    return folders.data / "applications" / (identifier + ".desktop");
}

Path iconFile(const std::string& identifier, const Folders& folders) {
    return folders.data / "icons/hicolor/scalable/apps" / (identifier + ".svg");
}

/// A command is unescaped twice: as a value, and then as a quoted word.
std::string commandFor(const std::string& program) {
    // For `a$b%` the result is `"a\\$b%%"`: unescaping the value leaves `\$`, which the quoted
    // word turns into `$`, and `%%` stands for one percent sign.
    std::string word;
    for (const char character : program) {
        if (character == '"' || character == '`' || character == '$') word += "\\\\";
        if (character == '%') word += '%';
        word += character;
    }
    return '"' + word + '"';
}

// A missing file reads as nothing, which differs from any text, so it is written too.
void update(const Path& file, const std::string& contents) {
    if (readFile(file) != contents) writeFileAtomically(file, contents);
}

} // namespace

void install(const Bundle& app, const Folders& folders) {
    const std::string identifier = app.identifier().value_or("");
    const std::string name = app.info().text("CFBundleName").value_or(app.path().stem());
    const std::string program = app.executable().value_or("");
    // A line break would start another key in the entry, and a backslash would be read as an
    // escape, since `commandFor` does not double it.
    if (!isPlainName(identifier) || program.empty() ||
        (identifier + name + program).find_first_of("\n\r\\") != name.npos)
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "no desktop entry for " + name);

    if (const auto icon = readFile(app.resources() / "AppIcon.svg")) update(iconFile(identifier, folders), *icon);
    update(entryFile(identifier, folders),
           fmt::format("[Desktop Entry]\nType=Application\nName={}\nExec={}\nIcon={}\nCategories=Utility;{}{}\n", name,
                       commandFor(program), identifier, bundleKey, app.path().string()));
}

std::optional<Bundle> find(const std::string& identifier, const Folders& folders) {
    if (!isPlainName(identifier)) return std::nullopt;
    const std::string entry = readFile(entryFile(identifier, folders)).value_or("");
    const std::size_t key = entry.find(bundleKey);
    if (key == entry.npos) return std::nullopt;

    const std::size_t start = key + bundleKey.size();
    // If no newline follows, the count is huge and `substr` stops at the end of the text.
    Bundle app(entry.substr(start, entry.find('\n', start) - start));
    if (app.identifier() != identifier) return std::nullopt;
    return app;
}

std::vector<Path> files(const std::string& identifier, const Folders& folders) {
    return {entryFile(identifier, folders), iconFile(identifier, folders)};
}

} // namespace lumivar::platform::DesktopEntry
