/*
 * Builds the rows that choose between extending and mirroring, bound straight to the settings. The
 * second row, which picks whose shape the mirrored picture fits, exists only while mirroring is
 * chosen, so the result has one or two rows and a caller must not count on two.
 */
#include "LumivarSenderKit/ui/RoleRows.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/ui/views/Cards.h"

namespace lumivar::sender::ui {

using L10n::t;

Views roleRows(SenderSettings& settings, const std::string& mac, const std::string& receiver, RowControls controls) {
    Views rows{controlRow(t("Use as", "사용 방식"),
                          segmentedPicker(choices<DisplayRole>(bind(settings.displayRole),
                                                               {{DisplayRole::extend, t("Extend", "확장")},
                                                                {DisplayRole::mirror, t("Mirror", "복제")}})))
                   .help(displayRoleHelp(mac, receiver))
                   .controls(controls)};
    if (*settings.displayRole == DisplayRole::mirror) {
        // A menu does not fit into the gaps around a row.
        const RowControls menu = controls == RowControls::overhanging ? RowControls::small : controls;
        // The two choices are labelled with the names of the computers passed in, not with
        // translated words.
        rows.push_back(controlRow(t("Optimize for", "맞춤 대상"),
                                  menuPicker(choices<MirrorFit>(bind(settings.mirrorFit),
                                                                {{MirrorFit::mac, mac}, {MirrorFit::iMac, receiver}})))
                           .help(mirrorFitHelp(mac, receiver))
                           .controls(menu));
    }
    return rows;
}

} // namespace lumivar::sender::ui
