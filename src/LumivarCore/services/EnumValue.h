#pragma once

#include "LumivarCore/wire/RawValue.h"
#include "Platform/defaults/Defaults.h"

namespace lumivar {

/// The case whose text is stored under the key; the fallback when there is none or it names no case.
template <TextEnum Enum>
Enum enumValue(const platform::Defaults& defaults, const std::string& key, Enum fallback) {
    const auto text = defaults.text(key);
    return text ? fromRawValue<Enum>(*text).value_or(fallback) : fallback;
}

} // namespace lumivar
