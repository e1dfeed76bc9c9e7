#pragma once

#include "Base/Clock.h"
#include "Base/Observable.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/wire/LinkKind.h"

#include <optional>
#include <string>

namespace lumivar::receiver {

/// What the tray icon and its menu say of the receiver. Main queue.
class ReceiverStatus {
public:
    /// Kept in both languages, because the language may change before the text is shown.
    struct Text {
        std::string english;
        std::string korean;

        std::string shown() const { return L10n::t(english, korean); }
    };

    /// The link that carries the stream; none without a sender.
    Observable<std::optional<LinkKind>> link;

    const Text& stateLine() const { return stateLine_; }
    /// Logs it too.
    void setStateLine(Text text);
    void setWaiting();

    const Text& lastSummary() const { return lastSummary_; }
    void summarize(const std::optional<std::string>& sender, Duration length, const std::string& reason);

private:
    Text stateLine_{"Starting…", "시작하는 중…"};
    Text lastSummary_{"No session yet", "아직 연결한 적 없음"};
};

} // namespace lumivar::receiver
