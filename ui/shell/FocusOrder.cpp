#include "ui/shell/FocusOrder.h"

#include <QRect>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace tarnwell::ui {

namespace {

struct Stop
{
    QWidget* widget;
    QRect rect; // in the region's coordinates
};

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
        stops.push_back({widget, QRect(widget->mapTo(region, QPoint(0, 0)), widget->size())});
    };
    for (QWidget* widget : region->findChildren<QWidget*>()) {
        if (isTabStop(widget) && widget->window() == region->window()) {
            add(widget);
        }
    }
    if (also != nullptr && region->isAncestorOf(also) &&
        std::none_of(stops.begin(), stops.end(), [also](const Stop& stop) { return stop.widget == also; })) {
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
            order.append(stop.widget);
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
