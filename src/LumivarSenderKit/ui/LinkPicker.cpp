/*
 * Builds the menu that pins the session to one kind of link. The entries come from the links the
 * model reports for the receiver plus the stored setting, and a choice goes straight back to the
 * model, so nothing is kept here between drawings.
 */
#include "LumivarSenderKit/ui/LinkPicker.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/statistics/LinkLabel.h"
#include "LumivarCore/services/ui/views/Pickers.h"

#include <algorithm>

namespace lumivar::sender::ui {

using L10n::t;

std::vector<LinkChoice> linkChoices(const std::vector<LinkKind>& reachable, std::optional<LinkKind> current) {
    std::vector<LinkChoice> listed;
    for (const LinkKind kind : reachable)
        listed.push_back({kind});
    // A pinned kind that is out of reach goes last and is the one entry marked unreachable.
    // Without it no row of the menu would match the current setting.
    if (current && std::ranges::find(reachable, *current) == reachable.end()) listed.push_back({*current, false});
    return listed;
}

View linkPicker(AppModel& model, const std::string& receiver) {
    const std::optional<LinkKind> current = model.settings().link();
    Options<std::optional<LinkKind>> options{{std::nullopt, t("Automatic", "자동")}};
    for (const LinkChoice& choice : linkChoices(model.linksTo(receiver), current)) {
        options.emplace_back(choice.kind,
                             LinkLabel::name(choice.kind) +
                                 (choice.reachable ? "" : t(" (not reachable now)", " (지금 연결 안 됨)")));
    }
    return menuPicker(choices<std::optional<LinkKind>>(
                          {current, [&model](std::optional<LinkKind> kind) { model.setLink(kind); }}, options))
        .named(t("Link", "연결"))
        .help(t("Automatic uses the fastest link that reaches the receiver",
                "자동은 수신기에 닿는 가장 빠른 링크를 씁니다"));
}

} // namespace lumivar::sender::ui
