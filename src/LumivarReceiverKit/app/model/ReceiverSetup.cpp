/*
 * Turns facts about the computer into rows of a checklist and into the list of what is still
 * missing. update() stores new facts, derives the rows from them and publishes these; missing()
 * then filters the published rows, so it is as current as the last update. logsInAutomatically()
 * stands apart and works only on the texts it is given.
 */
#include "LumivarReceiverKit/app/model/ReceiverSetup.h"

#include "LumivarCore/services/L10n.h"

#include <regex>

namespace lumivar::receiver {
namespace {

using L10n::t;

/// The value of `key` in the section of an INI text, or none.
std::optional<std::string> iniValue(std::string_view text, std::string_view section, std::string_view key) {
    // No heading has been read yet, so entries above the first one belong to no named section.
    std::string current;
    const std::regex heading(R"(^\s*\[([^\]]+)\]\s*$)");
    // A key cannot begin with `#` or `;`, which keeps commented-out lines from matching. Spaces
    // around key and value are dropped: ` AutomaticLogin = user1 ` gives `AutomaticLogin` and
    // `user1`.
    const std::regex entry(R"(^\s*([^#;=\s][^=]*?)\s*=\s*(.*?)\s*$)");
    // Overwritten by each later match, so the last entry wins, even across repeated sections.
    std::optional<std::string> found;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further newline, `find` gives `npos`, which is cut to the text's end; `start`
        // then moves past it and the loop stops.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line(text.substr(start, end - start));
        std::smatch match;
        if (std::regex_match(line, match, heading))
            current = match[1];
        else if (current == section && std::regex_match(line, match, entry) && match[1].str() == key)
            found = match[2];
        start = end + 1;
    }
    return found;
}

bool isTrue(const std::optional<std::string>& value) {
    return value && (*value == "true" || *value == "True" || *value == "1");
}

} // namespace

std::string ReceiverSetup::title(Item item) {
    switch (item) {
    case Item::localNetwork: return t("Local Network", "로컬 네트워크");
    case Item::microphone: return t("Microphone, lent to the sender", "마이크 (송신기에 빌려줌)");
    case Item::camera: return t("Camera, lent to the sender", "카메라 (송신기에 빌려줌)");
    case Item::openAtLogin: return t("Open at login", "로그인 시 열기");
    case Item::automaticLogin: return t("Log in automatically at startup", "시동 시 자동 로그인");
    }
    return {};
}

std::string_view ReceiverSetup::storedText(Item item) {
    constexpr std::string_view texts[] = {"localNetwork", "microphone", "camera", "openAtLogin", "automaticLogin"};
    // Indexed by the enum's value, so the texts must keep the order of `Item`.
    return texts[static_cast<int>(item)];
}

std::vector<ReceiverSetup::Row> ReceiverSetup::rows(const Facts& facts) {
    std::vector<Row> rows{
        {Item::localNetwork, facts.network == Network::up || facts.network == Network::notAdvertised, true}};
    // An absent device gets no row. A refused one is open but not required: with the microphone
    // refused and the camera unasked, missing() names only the camera of the two.
    for (const auto& [item, access] : {std::pair{Item::microphone, facts.microphone}, {Item::camera, facts.camera}})
        if (access != Access::noDevice) rows.push_back({item, access == Access::allowed, access == Access::unasked});
    rows.push_back({Item::openAtLogin, facts.openAtLogin, false});
    rows.push_back({Item::automaticLogin, facts.automaticLogin, false});
    return rows;
}

bool ReceiverSetup::logsInAutomatically(std::string_view gdm, std::string_view lightdm, std::string_view user) {
    // An entry without a value reads as empty text and would otherwise match an empty user name.
    if (user.empty()) return false;
    if (isTrue(iniValue(gdm, "daemon", "AutomaticLoginEnable")) && iniValue(gdm, "daemon", "AutomaticLogin") == user)
        return true;
    return iniValue(lightdm, "Seat:*", "autologin-user") == user;
}

void ReceiverSetup::update(const Facts& facts) {
    // `facts_` starts as none, so the first update publishes even facts that equal the defaults.
    if (facts_ == facts) return;
    facts_ = facts;
    rows_.set(rows(facts));
}

std::vector<ReceiverSetup::Item> ReceiverSetup::missing() const {
    std::vector<Item> items;
    for (const Row& row : *rows_)
        if (row.required && !row.done) items.push_back(row.item);
    return items;
}

} // namespace lumivar::receiver
