/*
 * Lists the language choices and, in the same order, their texts.
 */
#pragma once

#include "LumivarCore/wire/RawValue.h"

namespace lumivar {

enum class Language { system, english, korean };

constexpr auto rawTexts(Language) {
    return std::array{"system", "english", "korean"};
}

} // namespace lumivar
