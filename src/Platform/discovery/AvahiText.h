#pragma once

#include "Platform/discovery/TextRecord.h"

struct AvahiStringList;

namespace lumivar::platform {

/// The keys and values of a service's TXT record, as Avahi hands it over. A key without "=" has an empty value, and
/// of a key given twice the last one counts. Values are bytes as they came: whoever shows one checks it.
TextRecord textOf(AvahiStringList* list);

} // namespace lumivar::platform
