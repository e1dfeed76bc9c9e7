/*
 * Plain data that HUDView measures and paints: sections of rows beside a title, a status and the
 * summary for the folded form. HUDHostView keeps one copy and replaces it whole at a refresh.
 * Comparing goes member by member, down through the sections and their rows.
 */
#pragma once

#include "LumivarCore/wire/LinkKind.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarReceiverKit/session/display/HUDTelemetry.h"

#include <optional>
#include <string>
#include <vector>

namespace lumivar::receiver {

/// The words and graphs of the heads-up display.
struct HUDContent {
    enum class Tone { plain, good, warn, bad };
    enum class GraphColor { green, blue, purple };

    struct Row {
        std::string label;
        std::string value;
        std::optional<LinkKind> link{};
        // Colours the value and the link mark alike; the label stays dim whatever the tone.
        Tone tone = Tone::plain;
        std::optional<std::vector<double>> graph{};
        GraphColor graphColor = GraphColor::green;

        bool operator==(const Row&) const = default;
    };

    struct Section {
        std::string title;
        std::vector<Row> rows;

        bool operator==(const Section&) const = default;
    };

    std::string title;
    std::string status{};
    bool testing = false;
    std::vector<Section> sections{};
    /// The one line that is left when the display is folded.
    std::string summary{};

    static HUDContent make(const std::optional<std::string>& senderName, const StreamConfig& config,
                           const HUDTelemetry& telemetry);

    bool operator==(const HUDContent&) const = default;
};

} // namespace lumivar::receiver
