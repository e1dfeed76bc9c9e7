#include "LumivarCore/services/ui/views/View.h"

#include "LumivarCore/services/ui/views/Theme.h"

#include <QWidget>

namespace lumivar::ui {
namespace {

/// Qt reads a tooltip as markup if it looks like any, so it is always given markup. That also makes it wrap.
QString toolTipOf(const QString& plain) {
    return plain.isEmpty() ? plain : "<p style=\"white-space: pre-wrap\">" + plain.toHtmlEscaped() + "</p>";
}

} // namespace

void Slot::show(const View& view, QWidget& parent, const Surroundings& around) {
    if (widget_ && (!view || typeid(*widget_) != *view.kind_ || key_ != view.key_)) clear();
    if (!view) return;

    const bool fresh = !widget_;
    if (fresh) {
        widget_ = view.make_();
        widget_->setParent(&parent);
        key_ = view.key_;
    }

    if (const QString help = shown(view.help_); help != widget_->accessibleDescription()) {
        widget_->setToolTip(toolTipOf(help));
        widget_->setAccessibleDescription(help);
    }
    if (const QString name = shown(view.name_); name != widget_->accessibleName()) widget_->setAccessibleName(name);
    widget_->setEnabled(view.enabled_);
    widget_->setMinimumWidth(view.width_.value_or(0));
    widget_->setMaximumWidth(view.width_.value_or(QWIDGETSIZE_MAX));
    view.apply_(*widget_, {around.main, view.controls_.value_or(around.controls)});
    if (fresh) widget_->show();
}

void Slot::clear() {
    key_.clear();
    QWidget* const widget = std::exchange(widget_, nullptr);
    if (!widget) return;
    // Qt would pass the focus on to the next control, where the user's next key might press Quit.
    QWidget* const window = widget->window();
    if (widget->isAncestorOf(window->focusWidget())) window->setFocus();
    widget->hide();
    // Its own click may be what is running.
    widget->deleteLater();
}

} // namespace lumivar::ui
