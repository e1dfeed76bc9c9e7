#pragma once

#include "LumivarCore/services/Language.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

/// Every text exists in English and Korean; this chooses between them. Any thread.
namespace lumivar::L10n {

/// The usual way: both texts stand where they are used.
std::string t(std::string_view english, std::string_view korean);

/// The user's choice.
Language language();
void setLanguage(Language language);
/// What that choice comes to; never `system`.
Language shown();

/// A choice's name for a picker.
std::string name(Language language);

/// The folder whose "<code>.lproj" folders hold the strings tables; at first the app's resources.
std::filesystem::path catalogBundle();
void setCatalogBundle(const std::filesystem::path& folder);

/// The code to show, out of "en" and those of the catalogue.
std::string resolve(Language choice, bool beta, const std::vector<std::string>& preferred,
                    const std::vector<std::string>& catalogue);

/// Looks an English text up in the strings table of the shown language. A text without an entry stays as it is.
std::string s(std::string_view text);

/// Puts the arguments in place of "%@" and "%lld", or of "%2$@" and the like where a translation reorders them.
std::string substitute(std::string_view format, const std::vector<std::string>& arguments);

template <class... Arguments>
requires(sizeof...(Arguments) > 0) std::string s(std::string_view format, const Arguments&... arguments) {
    const auto textOf = []<class Argument>(const Argument& argument) {
        if constexpr (std::is_integral_v<Argument>)
            return std::to_string(argument);
        else
            return std::string(argument);
    };
    return substitute(s(format), {textOf(arguments)...});
}

} // namespace lumivar::L10n
