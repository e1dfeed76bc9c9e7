#pragma once

#include "LumivarCore/services/ui/views/View.h"

namespace lumivar::ui {

/// Titles, of which one is chosen, or none when the index is not among them.
struct Choices {
    std::vector<std::string> titles;
    Binding<int> index;
};

template <class Value>
using Options = std::vector<std::pair<Value, std::string>>;

template <class Value>
Choices choices(Binding<Value> chosen, const Options<Value>& options) {
    Choices result{{}, {-1, [options, set = chosen.set](int index) { set(options.at(index).first); }}};
    for (const auto& [value, title] : options) {
        if (value == chosen.value) result.index.value = static_cast<int>(result.titles.size());
        result.titles.push_back(title);
    }
    return result;
}

/// `titleOf` names each of the values.
template <class Value, class Values, class Title>
Choices choices(Binding<Value> chosen, const Values& values, Title titleOf) {
    Options<Value> options;
    for (const Value& value : values)
        options.emplace_back(value, titleOf(value));
    return choices(std::move(chosen), options);
}

// None reports the choice that it shows already.
View menuPicker(Choices choices);
View segmentedPicker(Choices choices);
/// One line for each, with a round mark.
View radioPicker(Choices choices);

} // namespace lumivar::ui
