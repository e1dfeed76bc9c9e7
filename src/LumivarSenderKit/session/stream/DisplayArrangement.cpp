/*
 * Each public wish is phrased as an attempt that retry repeats on the session's timer until it
 * succeeds or its tries run out. Mirroring goes through setMirror, which leaves a DisplayMirror in
 * mirror_ for restore to release. Only a failed mirror stops the session; the lid-related wishes
 * just log their failure.
 */
#include "LumivarSenderKit/session/stream/DisplayArrangement.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/SessionContext.h"
#include "Platform/power/Power.h"

#include <fmt/core.h>

namespace lumivar::sender {
namespace {

// The pauses fall between tries, so 15 tries span 14 pauses, about 2.8 s. The 8 unmirror checks
// span about 1.75 s and the 12 main display tries about 2.75 s.
constexpr int mirrorTries = 15;
constexpr Duration mirrorPause = 200ms;
constexpr int unmirrorChecks = 8;
constexpr int mainDisplayTries = 12;
constexpr Duration extendPause = 250ms;

} // namespace

DisplayArrangement::DisplayArrangement(SessionContext& context)
    : context_(context), displays_(context.environment.displays) {}

void DisplayArrangement::mirror(platform::DisplayID added) {
    const auto attempt = [this, added](int number) {
        // The partner is looked up on every try, since the set of displays may still be changing.
        const auto partner = DisplayMirror::partnerDisplay(displays_, added);
        if (!partner || !setMirror(*partner, added)) return false;
        logDetail(fmt::format("mirroring display {}, try {}", *partner, number));
        return true;
    };
    retry({mirrorTries, mirrorPause, attempt, [this] {
               logDetail("mirroring refused: " + DisplayMirror::lastFailure().value_or("no source display"));
               const std::string& computer = ComputerName::current();
               context_.session.stop(L10n::t("The desktop did not mirror " + computer + "'s display",
                                             "데스크톱이 " + computer + " 디스플레이를 미러링하지 않았습니다"));
           }});
}

void DisplayArrangement::extend(platform::DisplayID added) {
    // The attempt returns false even after undoing a mirror set, so all checks run and a layout
    // restored again later is caught too.
    retry({unmirrorChecks, extendPause, [this, added](int number) {
               if (DisplayMirror::unmirrorAll(displays_, added))
                   logDetail(fmt::format("undid a restored mirror set, check {}", number));
               return false;
           }});
    carryDesktopForLid(added);
}

void DisplayArrangement::carryDesktopForLid(platform::DisplayID added) {
    const auto makeMain = [this, added](int number) {
        const auto main = displays_.main();
        // An open lid ends the tries as a success, so opening it midway stops further changes.
        if (!context_.environment.power.lidClosed() || (main && main->id == added)) return true;
        if (!DisplayMirror::makeMain(displays_, added)) return false;
        logDetail(fmt::format("lid closed: display {} made the main display, try {}", added, number));
        return true;
    };
    retry({mainDisplayTries, extendPause, makeMain, [added] {
               logDetail(fmt::format("lid closed: display {} not made the main display: {}", added,
                                     DisplayMirror::lastFailure().value_or("refused")));
           }});
}

void DisplayArrangement::hide(platform::DisplayID keeper, platform::DisplayID streamed) {
    const auto attempt = [this, keeper, streamed](int number) {
        // The keeper is the display that gets reconfigured; the streamed one is its master and
        // stays as it is.
        if (!setMirror(keeper, streamed)) return false;
        logDetail(fmt::format("display {} mirrors {} for the lid, try {}", keeper, streamed, number));
        return true;
    };
    retry({mirrorTries, mirrorPause, attempt,
           [] { logDetail("lid display not mirrored: " + DisplayMirror::lastFailure().value_or("refused")); }});
}

// The first try runs at once, within the caller. Each later one gets its own copy of the retries,
// so nothing needs to be kept between tries.
void DisplayArrangement::retry(Retries retries, int number) {
    if (retries.attempt(number)) return;
    if (number == retries.count) return retries.giveUp();
    context_.after(retries.pause, [this, retries, number] { retry(retries, number + 1); });
}

bool DisplayArrangement::setMirror(platform::DisplayID display, platform::DisplayID master) {
    const auto current = displays_.find(display);
    // A display that already mirrors the master counts as done without a new configuration, but is
    // still recorded in mirror_.
    if (!(current && current->mirrors == master) && !DisplayMirror::configure(displays_, display, master)) return false;
    mirror_.emplace(displays_, display);
    return true;
}

} // namespace lumivar::sender
