/*
 * On a display change, checks the lid, saves a display size picked outside the app, restarts the
 * session when a different display has to be mirrored, and logs a new main display. The steps run
 * in that order, and those that need the session ask the keeper for it anew, since the lid check
 * may have restarted it.
 */
#include "LumivarSenderKit/app/model/DisplayWatch.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarSenderKit/common/SenderLog.h"

#include <fmt/core.h>

namespace lumivar::sender {

DisplayWatch::DisplayWatch(ModelContext& context, SessionKeeper& keeper, LidWatch& lid)
    : context_(context), keeper_(keeper), changes_(context.system.displays.changed().connect([this, &lid] {
          // A display that went away may be the first sign of a closed lid.
          lid.check();
          adoptDisplaySize();
          checkMirrorSource();
          logMainDisplay();
      })) {}

void DisplayWatch::adoptDisplaySize() {
    const auto shown = keeper_.session() ? keeper_.session()->shownDisplaySize() : std::nullopt;
    // An unchanged size is not stored again, and without a session or a size from it the setting
    // stays as it is.
    if (!shown || shown == *context_.settings.displaySize) return;
    senderLog(fmt::format("display size: {}, chosen in the desktop's display settings, kept", rawValue(*shown)));
    context_.settings.displaySize.set(*shown);
}

/// The session's own hidden display raises a change too, so only what is mirrored is compared.
void DisplayWatch::checkMirrorSource() {
    const auto source = keeper_.session() ? keeper_.session()->mirrorSource() : std::nullopt;
    if (!source || source == MirrorSource::mainDisplay(context_.system.displays)) return;
    keeper_.restart(L10n::t("The mirrored display changed", "미러링하는 디스플레이가 바뀌었습니다"));
}

void DisplayWatch::logMainDisplay() {
    const auto main = context_.system.displays.main();
    if (!main) return;
    const auto before = std::exchange(mainDisplay_, main->id);
    // The first change only records the display, as there is nothing to compare with. The id is
    // kept up to date even while statistics are not logged.
    if (!before || before == main->id || !logStats()) return;

    const auto& frontApplication = context_.environment.frontApplication;
    const auto front = frontApplication ? frontApplication() : std::nullopt;
    logTimed(fmt::format("main display {} -> {} ({}); screen locked {}, lid {}, front {}", *before, main->id,
                         main->builtIn ? "built-in" : "other", context_.system.power.screenLocked(),
                         lidText(context_.lidClosed()), front.value_or("none")));
}

} // namespace lumivar::sender
