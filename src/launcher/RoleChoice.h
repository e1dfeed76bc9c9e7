#pragma once

#include "LumivarCore/services/AppRole.h"
#include "LumivarCore/services/launch/Arguments.h"

namespace lumivar {

/// The command line, else the stored preference, else the model: an iMac is a display.
inline AppRole chosenRole(const Arguments& arguments, const std::optional<std::string>& preference,
                          std::string_view model) {
    for (const auto& text : {arguments.value("--role"), preference})
        if (const auto role = fromRawValue<AppRole>(text.value_or(""))) return *role;
    return model.starts_with("iMac") ? AppRole::receiver : AppRole::sender;
}

} // namespace lumivar
