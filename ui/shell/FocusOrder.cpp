#include "ui/shell/FocusOrder.h"

#include <QRect>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace tarnwell::ui {

namespace {

struct Stop
{
    QWidget* widget;
    QRect rect;         // in the region's coordinates
    bool block = false; // `widget` is a scroll area, standing for the Tab stops of its content
};

// The outermost scroll area between `widget` and `region` whose content holds `widget`. Where that
// content stands depends on how far it is scrolled, so it is read in its own order, as one block at
// the area's place: a control scrolled above or below the view never comes before a header or
// after a footer beside the area.
QScrollArea* scrollingAncestor(const QWidget* widget, const QWidget* region)
{
    QScrollArea* outermost = nullptr;
    for (QWidget* parent = widget->parentWidget(); parent != nullptr && parent != region;
         parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent);
            area != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(widget)) {
            outermost = area;
        }
    }
    return outermost;
}

// Whether `rect` stands in the row that spans `top` to `bottom`.
bool inRow(const QRect& rect, int top, int bottom, int rowHeight)
{
    const int overlap = std::min(rect.bottom(), bottom) - std::max(rect.top(), top) + 1;
    return overlap * 2 >= std::min(rect.height(), rowHeight);
}

} // namespace

bool isTabStop(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && !widget->isWindow() &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->focusProxy() == nullptr;
}

QList<QWidget*> readingOrder(QWidget* region, QWidget* also)
{
    std::vector<Stop> stops;
    const auto add = [&](QWidget* widget) {
        QScrollArea* area = scrollingAncestor(widget, region);
        const bool block = area != nullptr;
        if (block) {
            widget = area;
        }
        if (std::none_of(stops.begin(), stops.end(), [widget, block](const Stop& stop) {
                return stop.widget == widget && stop.block == block;
            })) {
            stops.push_back({widget, QRect(widget->mapTo(region, QPoint(0, 0)), widget->size()), block});
        }
    };
    for (QWidget* widget : region->findChildren<QWidget*>()) {
        if (isTabStop(widget) && widget->window() == region->window()) {
            add(widget);
        }
    }
    if (also != nullptr && region->isAncestorOf(also)) {
        add(also);
    }
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });

    QList<QWidget*> order;
    std::vector<Stop> row;
    int top = 0;
    int bottom = 0;
    const auto flush = [&] {
        std::stable_sort(row.begin(), row.end(),
                         [](const Stop& a, const Stop& b) { return a.rect.left() < b.rect.left(); });
        for (const Stop& stop : row) {
            if (stop.block) {
                order.append(readingOrder(static_cast<QScrollArea*>(stop.widget)->widget(), also));
            } else {
                order.append(stop.widget);
            }
        }
        row.clear();
    };
    for (const Stop& stop : stops) {
        if (!row.empty() && inRow(stop.rect, top, bottom, bottom - top + 1)) {
            bottom = std::max(bottom, stop.rect.bottom());
        } else {
            flush();
            top = stop.rect.top();
            bottom = stop.rect.bottom();
        }
        row.push_back(stop);
    }
    flush();
    return order;
}

} // namespace tarnwell::ui
