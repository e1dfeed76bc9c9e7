#pragma once

#include "LumivarCore/services/ui/SystemSettings.h"
#include "LumivarCore/services/ui/views/Buttons.h"
#include "LumivarCore/services/ui/views/Pickers.h"
#include "LumivarCore/services/ui/views/Stack.h"
#include "LumivarCore/services/ui/views/Text.h"
#include "LumivarCore/wire/LinkKind.h"

// Cards, and the rows that they are filled with.
namespace lumivar::ui {

/// With a binding it is a button, which expands and collapses.
View sectionTitle(std::string title, std::optional<Binding<bool>> expanded = {});

/// A title over a box of settings.
View card(std::string title, Views content);
/// A title over a box of figures, which stand closer. The box shows all its content, whatever `expanded` says.
View denseCard(std::string title, Views content, std::optional<Binding<bool>> expanded = {});

/// A quiet label and its value.
View row(std::string label, std::string value, bool mono = false);
/// A label and a control, which is named after it.
View controlRow(std::string label, View control);
View switchRow(std::string title, Binding<bool> on);

/// The symbol and the name of a kind of link.
View linkName(std::optional<LinkKind> kind, const Style& style, const std::string& suffix = {});

/// How a checklist marks its items: the computer's with symbols, the display's with dots.
enum class ChecklistMarks { symbols, dots };

/// One item of a setup checklist: its mark, its title, and under that whatever helps.
View checklistRow(bool done, bool required, View title, Views details, ChecklistMarks marks = ChecklistMarks::symbols);

/// Opens that page of the desktop's settings. Where the desktop has none, it is disabled and says so.
View settingsLink(std::string title, SystemSettings::Page page);
/// The same, titled "Open System Settings".
View settingsLink(SystemSettings::Page page);

} // namespace lumivar::ui
