/*
 * Keeps one setting for the process: the chosen language, the catalogue folder, and the language
 * code and strings table that follow from them. Changing the choice or the folder builds a whole
 * new setting and reads the table's file again, so a lookup touches no file. Texts come two ways:
 * `t` picks one of the two it is given, while `s` looks the English one up in the table and
 * `substitute` fills in arguments. The code may also be another language of the catalogue; then
 * `s` translates into it while `t` gives English.
 */
#include "LumivarCore/services/L10n.h"

#include "Base/Guarded.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/StringsTable.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/machine/Machine.h"

#include <algorithm>

namespace lumivar::L10n {
namespace {

using platform::Path;

/// A choice and a catalogue, with what follows from them. Made anew when either changes.
class Setting {
public:
    // Members are initialised in the order they are declared, and this relies on it: the code
    // needs the choice and the catalogue, and the table needs the code. A table file that cannot
    // be read counts as empty, so `s` then returns its texts unchanged.
    Setting(Language choice, Path catalogue)
        : choice_(choice), catalogue_(std::move(catalogue)),
          code_(resolve(choice_, Product::beta(), platform::preferredLanguages(), codesIn(catalogue_))),
          table_(platform::readFile(catalogue_ / (code_ + ".lproj") / "Lumivar.strings").value_or("")) {}

    Language choice() const { return choice_; }
    const Path& catalogue() const { return catalogue_; }
    bool korean() const { return code_ == "ko"; }
    const StringsTable& table() const { return table_; }

private:
    static std::vector<std::string> codesIn(const Path& catalogue) {
        std::vector<std::string> codes;
        std::error_code ignored;
        // With the error code, a folder that cannot be opened gives no codes instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(catalogue, ignored))
            if (entry.path().extension() == ".lproj" && entry.path().stem() != "Base")
                codes.push_back(entry.path().stem());
        return codes;
    }

    Language choice_;
    Path catalogue_;
    std::string code_;
    StringsTable table_;
};

Guarded<Setting>& setting() {
    // Never destroyed: another queue may want a text while the process exits.
    static auto* const shared = new Guarded(Setting(Language::system, platform::Bundle::main().resources()));
    return *shared;
}

} // namespace

std::string t(std::string_view english, std::string_view korean) {
    return std::string(shown() == Language::korean ? korean : english);
}

Language language() {
    return setting().with([](const Setting& now) { return now.choice(); });
}

void setLanguage(Language language) {
    setting().with([&](Setting& now) { now = Setting(language, now.catalogue()); });
}

Language shown() {
    return setting().with([](const Setting& now) { return now.korean() ? Language::korean : Language::english; });
}

std::string name(Language language) {
    if (language == Language::system) return t("System", "시스템 설정");
    return language == Language::korean ? "한국어" : "English";
}

Path catalogBundle() {
    return setting().with([](const Setting& now) { return now.catalogue(); });
}

void setCatalogBundle(const Path& folder) {
    setting().with([&](Setting& now) { now = Setting(now.choice(), folder); });
}

std::string resolve(Language choice, bool beta, const std::vector<std::string>& preferred,
                    const std::vector<std::string>& catalogue) {
    if (beta || choice == Language::english) return "en";
    if (choice == Language::korean) return "ko";
    // The user's order decides, and a code must match a folder's name exactly. With "fr", "ko",
    // "en" preferred and a catalogue of "en" and "ko", the answer is "ko". English needs no
    // folder.
    for (const std::string& code : preferred)
        if (code == "en" || std::ranges::count(catalogue, code) != 0) return code;
    return "en";
}

std::string s(std::string_view text) {
    return setting().with([&](const Setting& now) { return now.table().translate(text); });
}

std::string substitute(std::string_view format, const std::vector<std::string>& arguments) {
    std::string result;
    std::size_t next = 0;
    for (std::size_t mark; (mark = format.find('%')) != format.npos;) {
        // Finds the character that ends the mark: "@" in "%2$@", "d" in "%lld". If none follows,
        // the rest of the format is copied as it stands.
        const std::size_t end = format.find_first_not_of("123456789$l", mark + 1);
        if (end == format.npos) break;
        result += format.substr(0, mark);
        if (format[end] == '%') {
            result += '%';
        } else {
            // In "%2$@" the character two after the mark is "$", so the index is '2' - '1' = 1.
            // Marks without a position take the next argument in turn. A mark whose argument is
            // missing leaves nothing behind.
            const bool numbered = end > mark + 2 && format[mark + 2] == '$';
            const std::size_t index = numbered ? static_cast<std::size_t>(format[mark + 1] - '1') : next++;
            if (index < arguments.size()) result += arguments[index];
        }
        format.remove_prefix(end + 1);
    }
    return result += format;
}

} // namespace lumivar::L10n
