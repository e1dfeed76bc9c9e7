/*
 * Lays out child views in a line or a column, with padding, alignment and an optional tinted
 * ground. apply() matches the new children to the old slots and works out the natural width, which
 * a parent stack reads through sizeHint(). Heights depend on the width, so measure() computes them
 * on demand, and arrange() places the children by the same result. The functions at the end are
 * presets of the one stack widget, apart from spacer and divider, which share a small widget of
 * their own.
 */
#include "LumivarCore/services/ui/views/Stack.h"

#include "LumivarCore/services/ui/views/Theme.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <numeric>

namespace lumivar::ui {
namespace {

constexpr double boxRadius = 8;
constexpr int boxPadding = 8;

int naturalWidth(const QWidget& widget) {
    return std::clamp(widget.sizeHint().width(), widget.minimumWidth(), widget.maximumWidth());
}

int heightAt(const QWidget& widget, int width) {
    return widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
}

// A widget whose minimum and maximum width are equal counts as fixed, whatever its policy says.
bool has(const QWidget& widget, QSizePolicy::PolicyFlag flag) {
    return (static_cast<int>(widget.sizePolicy().horizontalPolicy()) & flag) != 0 &&
           widget.minimumWidth() != widget.maximumWidth();
}

/// Each widget's share of a line's width.
std::vector<int> share(const std::vector<QWidget*>& widgets, int room) {
    // Starts from the natural widths. Spare room goes to widgets that expand, missing room is
    // taken from those that can shrink. If none qualifies, the widths stay natural, and the line
    // ends short of the room or beyond it.
    std::vector<int> widths;
    for (const QWidget* widget : widgets)
        widths.push_back(naturalWidth(*widget));
    int spare = room - std::accumulate(widths.begin(), widths.end(), 0);

    // Points into widths, which must not grow from here on.
    std::vector<int*> flexible;
    for (std::size_t index = 0; index < widgets.size(); ++index)
        if (has(*widgets[index], spare >= 0 ? QSizePolicy::ExpandFlag : QSizePolicy::ShrinkFlag))
            flexible.push_back(&widths[index]);
    // Narrowest first, so that what a narrow widget leaves of its equal part passes on to the
    // wider ones.
    std::ranges::stable_sort(flexible, {}, [](const int* width) { return *width; });

    int left = static_cast<int>(flexible.size());
    int pool =
        std::accumulate(flexible.begin(), flexible.end(), spare, [](int sum, int* width) { return sum + *width; });
    for (int* width : flexible) {
        // Growing, a spare 10 among three gives 3, 3 and 4, so nothing is lost to rounding.
        // Shrinking, widths of 40, 100 and 160 in a room of 210 become 40, 85 and 85: the first
        // needs less than its 70, and the others divide the remaining 170. The lower bound of 0
        // covers a pool that fixed widgets have used up.
        const int given = spare >= 0 ? *width + spare / left : std::clamp(pool / left, 0, *width);
        if (spare >= 0) spare -= given - *width;
        pool -= * width = given;
        --left;
    }
    return widths;
}

class StackWidget final : public QWidget, public Container {
public:
    struct Content {
        Stack layout;
        Views children;
    };

    void apply(const Content& content, const Surroundings& around) {
        if (std::exchange(layout_, content.layout).boxed != content.layout.boxed) update();
        overhangs_ = layout_.mayOverhang && around.controls == RowControls::overhanging;

        const std::vector<QWidget*> before = std::exchange(widgets_, {});
        // The old slots are set aside whole, and each child then takes one back or starts a new
        // one.
        std::vector<Slot> old = std::exchange(slots_, {});
        for (const View& child : content.children) {
            // An empty child keeps its slot too, so that those after it hold their positions, but
            // it does not enter widgets_ and so causes no gap.
            Slot& slot = slots_.emplace_back(takeSlot(old, child, slots_.size()));
            slot.show(child, *this, around);
            if (slot.widget()) widgets_.push_back(slot.widget());
        }
        // Slots that were taken over have left an empty one behind, so the widgets cleared here
        // are those that no child claimed.
        std::ranges::for_each(old, &Slot::clear);
        // The order of the children is that of Tab, and of a screen reader.
        if (widgets_ != before) std::ranges::for_each(widgets_, &QWidget::raise);

        const auto expands = [](const QWidget* widget) { return has(*widget, QSizePolicy::ExpandFlag); };
        // A child that expands makes the whole stack expand, so a spacer deep inside still draws
        // width from the outer lines.
        const auto flexible = std::ranges::any_of(widgets_, expands) ? QSizePolicy::Expanding : QSizePolicy::Preferred;
        setSizePolicy(layout_.rigid ? QSizePolicy::Fixed : flexible, QSizePolicy::Preferred);
        // The children may have changed while the width stays the same, so the cached measure
        // cannot be kept.
        measured_.reset();
        naturalWidth_ = 0;
        for (const QWidget* widget : widgets_)
            naturalWidth_ =
                isLine() ? naturalWidth_ + naturalWidth(*widget) : std::max(naturalWidth_, naturalWidth(*widget));
        // Widths of 30 and 50 with spacing 8 and padX 8 give 80 + 8 + 16 = 104 in a line, and 50 +
        // 16 = 66 in a column.
        naturalWidth_ += 2 * layout_.padX + (isLine() ? gaps() : 0);
    }

    QSize sizeHint() const override { return {naturalWidth_, 0}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return measure(width).height; }

    void arrange() override {
        // A copy, which stays valid even if placing a child leads to another measure(). Frames and
        // widgets_ share their order and length.
        const std::vector<QRect> frames = measure(width()).frames;
        for (std::size_t index = 0; index < widgets_.size(); ++index)
            place(*widgets_[index], frames[index]);
    }

private:
    struct Measure {
        int width = 0;
        int height = 0;
        std::vector<QRect> frames = {};
    };

    // A slot with the view's key is taken from any position. Otherwise the slot at the same
    // position serves, unless it is keyed and so belongs to another view.
    static Slot takeSlot(std::vector<Slot>& old, const View& view, std::size_t position) {
        const auto keyed = std::ranges::find_if(old, [&](const Slot& slot) { return slot.hasKeyOf(view); });
        if (keyed != old.end()) return std::exchange(*keyed, {});
        return position < old.size() && !old[position].isKeyed() ? std::exchange(old[position], {}) : Slot();
    }

    bool isLine() const { return layout_.axis == Stack::Axis::horizontal; }
    int gaps() const { return layout_.spacing * std::max(0, static_cast<int>(widgets_.size()) - 1); }
    // Counts on the order of Align: a spare of 30 gives 0 for start, 15 for centre and 30 for end.
    int offsetIn(int spare) const { return spare * static_cast<int>(layout_.align) / 2; }

    /// How far a row reaches into the gaps above and below it.
    static int overhangOf(const QWidget& widget, int height) {
        const auto* const row = dynamic_cast<const StackWidget*>(&widget);
        if (!row || !row->overhangs_ || height > controlHeight(RowControls::overhanging)) return 0;
        // A row 24 high, where a standard line is 16, reaches 4 out on either side.
        return std::max(0, height - standardLineHeight()) / 2;
    }

    const Measure& measure(int width) const {
        // Keeps the result for the last width asked for. The reference is good until a call with
        // another width.
        if (!measured_ || measured_->width != width) measured_ = isLine() ? measureLine(width) : measureColumn(width);
        return *measured_;
    }

    Measure measureColumn(int width) const {
        Measure result{width};
        const int room = width - 2 * layout_.padX;
        int y = layout_.padY;
        for (const QWidget* widget : widgets_) {
            // Controls with a fixed or maximum policy lack the grow flag and keep their natural
            // width.
            const bool fills = layout_.align == Stack::Align::start && has(*widget, QSizePolicy::GrowFlag);
            const int given = fills ? room : std::min(room, naturalWidth(*widget));
            const int height = heightAt(*widget, given);
            // At the ends there is only the padding to reach into.
            const int overhang = std::min(overhangOf(*widget, height), layout_.padY);
            result.frames.emplace_back(layout_.padX + offsetIn(room - given), y - overhang, given, height);
            // The row counts without its overhang. At y 8, with height 24, overhang 4 and spacing
            // 8, it covers 4 to 28, and the next one starts from 8 + 16 + 8 = 32.
            y += height - 2 * overhang + layout_.spacing;
        }
        // The loop adds a spacing after the last widget as well, which is taken off here.
        result.height = y - (widgets_.empty() ? 0 : layout_.spacing) + layout_.padY;
        return result;
    }

    Measure measureLine(int width) const {
        Measure result{width};
        const std::vector<int> widths = share(widgets_, width - 2 * layout_.padX - gaps());
        int x = layout_.padX;
        int tallest = 0;
        for (std::size_t index = 0; index < widgets_.size(); ++index) {
            result.frames.emplace_back(x, 0, widths[index], heightAt(*widgets_[index], widths[index]));
            tallest = std::max(tallest, result.frames.back().height());
            x += widths[index] + layout_.spacing;
        }
        // A second pass, since the tallest height is known only after all widgets have been
        // measured.
        for (QRect& frame : result.frames)
            frame.moveTop(layout_.padY + offsetIn(tallest - frame.height()));
        result.height = tallest + 2 * layout_.padY;
        return result;
    }

    void paintEvent(QPaintEvent*) override {
        if (!layout_.boxed) return;
        QPainter painter(this);
        prepare(painter, *this);
        fillRounded(painter, rect(), layout_.rigid ? controlRadius : boxRadius, colorOf(Ink::primary, 0.06));
    }

    Stack layout_;
    bool overhangs_ = false;
    std::vector<Slot> slots_;
    // The widgets held by slots_, in the same order and without the empty slots.
    std::vector<QWidget*> widgets_;
    int naturalWidth_ = 0;
    mutable std::optional<Measure> measured_;
};

/// Takes what width there is, empty or as a rule.
class Filler final : public QWidget {
public:
    void apply(int thickness, const Surroundings&) {
        thickness_ = thickness;
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {0, thickness_}; }

private:
    // With a thickness of 0 there is no area to paint, which makes it a spacer.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colorOf(Ink::primary, 0.12)); }

    int thickness_ = 0;
};

} // namespace

View stack(const Stack& layout, Views children) {
    // Without this an empty stack would still be a widget, and its parent would put spacing around
    // it.
    if (std::ranges::none_of(children, &View::operator bool)) return {};
    return View::of<StackWidget>(StackWidget::Content{layout, std::move(children)});
}

View column(int spacing, Views children) {
    return stack({.spacing = spacing}, std::move(children));
}

View line(int spacing, Views children) {
    return stack({.axis = Stack::Axis::horizontal, .align = Stack::Align::centre, .spacing = spacing},
                 std::move(children));
}

View box(int spacing, Views children) {
    return stack({.spacing = spacing, .padX = boxPadding, .padY = boxPadding, .boxed = true}, std::move(children));
}

View padded(int x, int y, View child) {
    return stack({.padX = x, .padY = y}, {std::move(child)});
}

View spacer() {
    return View::of<Filler>(0);
}

View divider() {
    return View::of<Filler>(1);
}

} // namespace lumivar::ui
