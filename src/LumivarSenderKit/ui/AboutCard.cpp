#include "LumivarSenderKit/ui/AboutCard.h"

#include "LumivarCore/services/AppVersion.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/ui/views/Cards.h"

#include <QDesktopServices>
#include <QUrl>

namespace lumivar::sender::ui {

using L10n::t;

View aboutCard() {
    const auto notices = AppVersion::acknowledgements();
    return card(t("About", "정보"),
                {
                    line(defaultSpacing,
                         {text(AppVersion::label(), styles::caption, {.lines = 1, .selectable = true}), spacer(),
                          notices ? linkButton(
                                        t("Acknowledgements", "감사의 말"),
                                        [path = *notices] {
                                            QDesktopServices::openUrl(
                                                QUrl::fromLocalFile(QString::fromStdString(path.string())));
                                        },
                                        11)
                                  : View()}),
                });
}

} // namespace lumivar::sender::ui
