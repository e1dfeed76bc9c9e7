/*
 * Works out which setup rows apply and which of them are done, from a plain set of facts. The
 * static `rows` does the choosing without touching any state; `apply` stores its result, and the
 * two queries read only what was stored last. Before the first `apply` there are no rows, so
 * nothing counts as missing.
 */
#include "LumivarSenderKit/app/model/SetupChecklist.h"

#include <algorithm>
#include <array>

namespace lumivar::sender {
namespace {

// Indexed by the value of `Item`, so the texts must stand in the order of the enumerators.
constexpr std::array<std::string_view, 7> storedTexts{"screenRecording",  "localNetwork", "accessibility", "microphone",
                                                      "microphoneAccess", "camera",       "openAtLogin"};

} // namespace

std::string_view SetupChecklist::storedText(Item item) {
    return storedTexts.at(static_cast<std::size_t>(item));
}

std::optional<SetupChecklist::Item> SetupChecklist::item(std::string_view storedText) {
    const auto found = std::ranges::find(storedTexts, storedText);
    if (found == storedTexts.end()) return std::nullopt;
    return static_cast<Item>(found - storedTexts.begin());
}

std::vector<SetupChecklist::Row> SetupChecklist::rows(const Facts& facts) {
    // With no forwarding switched on, three rows remain: screen recording, local network and
    // opening at login.
    std::vector<Row> rows{{Item::screenRecording, facts.screenRecording, true},
                          {Item::localNetwork, !facts.localNetworkDenied, true}};
    if (facts.forwardInput) rows.push_back({Item::accessibility, facts.accessibility, true});
    if (facts.forwardMicrophone) {
        // A driver that is ready but has an update waiting leaves the row open.
        rows.push_back({Item::microphone, facts.loopbackReady && !facts.loopbackUpdate, true});
        rows.push_back({Item::microphoneAccess, facts.microphoneAllowed, true});
    }
    if (facts.forwardCamera && facts.cameraCarried) rows.push_back({Item::camera, facts.cameraInstalled, true});
    rows.push_back({Item::openAtLogin, facts.openAtLogin, false});
    return rows;
}

void SetupChecklist::apply(const Facts& facts) {
    rows_.update(rows(facts));
}

bool SetupChecklist::missingRequired() const {
    return std::ranges::any_of(*rows_, [](const Row& row) { return row.required && !row.done; });
}

std::vector<SetupChecklist::Item> SetupChecklist::missing() const {
    std::vector<Item> items;
    for (const Row& row : *rows_)
        if (row.required && !row.done) items.push_back(row.item);
    return items;
}

} // namespace lumivar::sender
