#pragma once

#include "LumivarCore/services/ui/views/View.h"
#include "LumivarCore/wire/LinkKind.h"
#include "LumivarSenderKit/app/model/AppModel.h"

#include <optional>
#include <vector>

namespace lumivar::sender::ui {

using namespace lumivar::ui;

struct LinkChoice {
    LinkKind kind;
    bool reachable = true;

    bool operator==(const LinkChoice&) const = default;
};

/// The kinds of link that reach the receiver, in the model's order, and a pinned one that does not, so that the menu
/// can show what is chosen.
std::vector<LinkChoice> linkChoices(const std::vector<LinkKind>& reachable, std::optional<LinkKind> current);

/// Pins the session to one kind of link, or leaves it to the fastest.
View linkPicker(AppModel& model, const std::string& receiver);

} // namespace lumivar::sender::ui
