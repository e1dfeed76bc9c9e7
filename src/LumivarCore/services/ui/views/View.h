#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

class QWidget;

namespace lumivar {
class Queue;
}

/// The interface of both roles is written as functions from the state to a `View`. They run again after every change,
/// and a `ViewHost` brings its widgets into line with the answer. So no screen has code that keeps it up to date, and
/// widgets last, with their focus and what was typed into them. Main queue.
namespace lumivar::ui {

using Action = std::function<void()>;

/// A value to show, and where the user's change of it goes. A control never changes by itself: it shows the new value
/// once a view brings it.
template <class Value>
struct Binding {
    Value value{};
    std::function<void(Value)> set;
};

/// Binds to an `Observable`, which must outlive the view.
template <class Setting>
auto bind(Setting& setting) {
    using Value = std::remove_cvref_t<decltype(setting.get())>;
    return Binding<Value>{setting.get(), [&setting](Value value) { setting.set(std::move(value)); }};
}

enum class RowControls {
    regular,
    small,
    overhanging, ///< Small, and a row stays one line high: its control reaches into the gaps around it.
};

/// What a view inherits from those around it.
struct Surroundings {
    Queue& main;
    RowControls controls = RowControls::regular;
};

/// The description of a widget; cheap to copy.
class View {
public:
    /// Shows nothing, but holds its place, so that the views after it keep their widgets when it comes and goes.
    View() = default;

    /// `Widget` has `apply(const Content&, const Surroundings&)`, which sets all that the content describes.
    template <class Widget, class Content>
    static View of(Content content) {
        View view;
        view.kind_ = &typeid(Widget);
        view.make_ = []() -> QWidget* { return new Widget; };
        view.apply_ = [held = std::make_shared<Content>(std::move(content))](QWidget& widget, const auto& around) {
            static_cast<Widget&>(widget).apply(*held, around);
        };
        return view;
    }

    explicit operator bool() const { return kind_ != nullptr; }

    /// Its identity among its siblings, in place of its position. Another key gets a fresh widget.
    View key(std::string key) const { return with(&View::key_, std::move(key)); }
    /// A tooltip, in plain text.
    View help(std::string help) const { return with(&View::help_, std::move(help)); }
    /// What a screen reader calls a control that shows no title.
    View named(std::string name) const { return with(&View::name_, std::move(name)); }
    View enabled(bool enabled) const { return with(&View::enabled_, enabled); }
    View width(int points) const { return with(&View::width_, points); }
    View controls(RowControls controls) const { return with(&View::controls_, controls); }

private:
    friend class Slot;

    template <class Field, class Value>
    View with(Field View::*field, Value value) const {
        View changed = *this;
        changed.*field = std::move(value);
        return changed;
    }

    const std::type_info* kind_ = nullptr;
    QWidget* (*make_)() = nullptr;
    std::function<void(QWidget&, const Surroundings&)> apply_;

    std::string key_;
    std::string help_;
    std::string name_;
    bool enabled_ = true;
    std::optional<int> width_;
    std::optional<RowControls> controls_;
};

using Views = std::vector<View>;

/// Both arguments are evaluated; where the view needs the condition to hold, use `?:` with `View()`.
inline View when(bool condition, View view) {
    return condition ? std::move(view) : View();
}

/// The place of one view in a widget that holds others. Widgets belong to their parent, so only `clear` removes one.
class Slot {
public:
    QWidget* widget() const { return widget_; }

    bool hasKeyOf(const View& view) const { return widget_ && !key_.empty() && key_ == view.key_; }
    bool isKeyed() const { return !key_.empty(); }

    /// Keeps the widget if it is of the view's kind and key, and makes another if not.
    void show(const View& view, QWidget& parent, const Surroundings& around);
    void clear();

private:
    QWidget* widget_ = nullptr;
    std::string key_;
};

} // namespace lumivar::ui
