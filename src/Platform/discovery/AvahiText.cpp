/*
 * Walks Avahi's linked list and files each entry in a map under the bytes before its first equals
 * sign.
 */
#include "Platform/discovery/AvahiText.h"

#include <avahi-common/strlst.h>

#include <string_view>

namespace lumivar::platform {

TextRecord textOf(AvahiStringList* list) {
    TextRecord record;
    for (; list; list = list->next) {
        const std::string_view entry(reinterpret_cast<const char*>(avahi_string_list_get_text(list)), list->size);
        const std::size_t equals = entry.find('=');
        // Only the first equals sign divides: "a=b=c" gives key "a" and value "b=c".
        record[std::string(entry.substr(0, equals))] = equals == std::string_view::npos ? "" : entry.substr(equals + 1);
    }
    return record;
}

} // namespace lumivar::platform
