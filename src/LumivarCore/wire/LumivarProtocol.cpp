#include "LumivarCore/wire/LumivarProtocol.h"

namespace lumivar::LumivarProtocol {

std::string bonjourType(std::string_view productName) {
    std::string type = "_";
    // Not std::tolower: the two sides must agree whatever their locales are.
    for (const char letter : productName) {
        type += letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    }
    return type + "._tcp";
}

} // namespace lumivar::LumivarProtocol
