/*
 * Composes cards, their rows and links to the desktop's settings out of smaller views. A card is a
 * section title over a box, and most rows put a label at one end and a value or control at the
 * other. Nothing is kept here between calls: a changed value shows when the caller builds the
 * views again.
 */
#include "LumivarCore/services/ui/views/Cards.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/statistics/LinkLabel.h"

namespace lumivar::ui {
namespace {

using L10n::t;

constexpr int titleGap = 4;

// The spacer takes the spare width between the two, which pushes `trailing` to the far end.
View labelled(View label, View trailing) {
    return stack({.axis = Stack::Axis::horizontal, .align = Stack::Align::centre, .spacing = 4, .mayOverhang = true},
                 {std::move(label), spacer(), std::move(trailing)});
}

} // namespace

View sectionTitle(std::string title, std::optional<Binding<bool>> expanded) {
    if (!expanded) return oneLine(std::move(title), styles::section);
    return disclosure(std::move(title), styles::section, std::move(*expanded));
}

View card(std::string title, Views content) {
    return column(titleGap, {sectionTitle(std::move(title)), box(8, std::move(content))});
}

View denseCard(std::string title, Views content, std::optional<Binding<bool>> expanded) {
    // The binding reaches only the title, so a caller that collapses the card must itself pass
    // fewer rows.
    return column(titleGap, {sectionTitle(std::move(title), std::move(expanded)), box(6, std::move(content))});
}

View row(std::string label, std::string value, bool mono) {
    return labelled(oneLine(std::move(label), styles::label.in(Ink::secondary)),
                    text(std::move(value), {.mono = mono}, {.lines = 3, .align = TextLayout::Align::trailing}));
}

View controlRow(std::string label, View control) {
    // The label is used twice and so is not moved: the arguments are evaluated in no fixed order,
    // and the other use could find it empty.
    return labelled(oneLine(label), control.named(label));
}

View switchRow(std::string title, Binding<bool> on) {
    return labelled(text(title, styles::label, {.lines = 2}), toggle(std::move(on)).named(title));
}

View linkName(std::optional<LinkKind> kind, const Style& style, const std::string& suffix) {
    const auto name = LinkLabel::symbol(kind);
    return line(4, {name ? symbol(*name, style) : View(), oneLine(LinkLabel::name(kind) + suffix, style)});
}

View checklistRow(bool done, bool required, View title, Views details, ChecklistMarks marks) {
    // Being done outranks being required. An item that is required but not done is orange, is
    // called "Needed", and has the exclamation mark or the filled dot.
    const Ink ink = done ? Ink::green : required ? Ink::orange : Ink::secondary;
    const std::string state = done ? t("Done", "완료") : required ? t("Needed", "필요") : t("Optional", "선택 사항");
    const bool dots = marks == ChecklistMarks::dots;
    // A dot in the title's font stands on the title's first line.
    const View mark = dots ? oneLine(done || required ? "●" : "○", styles::body.in(ink))
                           : symbol(done       ? "checkmark.circle.fill"
                                    : required ? "exclamationmark.circle.fill"
                                               : "circle",
                                    {13, ink});
    // The title joins the details as their first entry, so it lines up with them beside the mark,
    // and stands alone when there are none.
    details.insert(details.begin(), std::move(title));
    return stack({.axis = Stack::Axis::horizontal, .spacing = dots ? 8 : 6},
                 {mark.named(state), column(dots ? 4 : 3, std::move(details)).controls(RowControls::small)});
}

View settingsLink(std::string title, SystemSettings::Page page) {
    const View link = linkButton(std::move(title), [page] { SystemSettings::open(page); });
    // Whether the page exists is settled when the view is built; the click looks for the program
    // again.
    if (SystemSettings::has(page)) return link;
    return link.enabled(false).help(
        t("This desktop has no such settings page", "이 데스크톱에는 해당 설정 화면이 없습니다"));
}

View settingsLink(SystemSettings::Page page) {
    return settingsLink(t("Open System Settings", "시스템 설정 열기"), page);
}

} // namespace lumivar::ui
