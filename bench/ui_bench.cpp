// What the dashboard costs to draw. Prints, as ratios of medians measured side by side in one
// run on the offscreen platform:
//   - building the dashboard at the page under test (the page built, laid out and painted once
//     into an image) against building and painting an empty QWidget of the same size;
//   - one snapshot update (setModel and a repaint) against painting the empty widget;
// and checks that a snapshot update leaves the widget tree alone: the number of widgets after
// many updates must equal the number before.
// Usage: tarnwell-ui-bench [iterations] [section]  (defaults: 200, home)
#include "ui/DashboardView.h"
#include "ui/Motion.h"
#include "ui/Theme.h"
#include "ui/UiFixture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace testing = tarnwell::testing;
using tarnwell::uimodel::DashboardSection;

constexpr int benchWidth = 1120;
constexpr int benchHeight = 870;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void paintInto(QWidget& widget, QImage& image)
{
    image.fill(Qt::transparent);
    QPainter painter(&image);
    widget.render(&painter);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("TZ", "America/New_York", 1);
    tzset();
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    tarnwell::ui::installTheme(application);
    tarnwell::ui::Motion::setEnabled(false);

    const int iterations = argc > 1 ? std::max(5, std::atoi(argv[1])) : 200;
    const auto section =
        argc > 2 ? tarnwell::uimodel::dashboardSectionFromRaw(argv[2]) : DashboardSection::home;
    if (!section) {
        std::fprintf(stderr, "tarnwell-ui-bench: unknown section %s\n", argv[2]);
        return 2;
    }
    const auto model = testing::modelFor(tarnwell::uimodel::StatusKind::working);
    QImage image(benchWidth, benchHeight, QImage::Format_ARGB32_Premultiplied);

    std::vector<double> page;
    std::vector<double> empty;
    for (int i = 0; i < iterations; ++i) {
        testing::UiStage stage;
        stage.ui->navigate(*section);
        page.push_back(seconds([&] {
            tarnwell::ui::DashboardView view(stage.context());
            view.setModel(model, stage.actions());
            view.resize(benchWidth, benchHeight);
            paintInto(view, image);
        }));
        empty.push_back(seconds([&] {
            QWidget blank;
            blank.resize(benchWidth, benchHeight);
            paintInto(blank, image);
        }));
    }

    testing::UiStage stage;
    stage.ui->navigate(*section);
    tarnwell::ui::DashboardView view(stage.context());
    const auto actions = stage.actions();
    view.setModel(model, actions);
    view.resize(benchWidth, benchHeight);
    paintInto(view, image);
    const auto widgetsBefore = view.findChildren<QWidget*>().size();
    QWidget blank;
    blank.resize(benchWidth, benchHeight);
    std::vector<double> update;
    std::vector<double> emptyPaint;
    auto next = model;
    for (int i = 0; i < iterations; ++i) {
        next.now += 3;
        next.activity.minutes += 0.05;
        update.push_back(seconds([&] {
            view.setModel(next, actions);
            paintInto(view, image);
        }));
        emptyPaint.push_back(seconds([&] { paintInto(blank, image); }));
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto widgetsAfter = view.findChildren<QWidget*>().size();

    std::printf("page under test: %s, %d iterations, %dx%d\n", argv[2] != nullptr ? argv[2] : "home",
                iterations, benchWidth, benchHeight);
    std::printf("build and paint, dashboard : empty widget   %.1f  (%.2f ms : %.3f ms)\n",
                median(page) / median(empty), median(page) * 1e3, median(empty) * 1e3);
    std::printf("snapshot update and repaint : empty paint   %.1f  (%.2f ms : %.3f ms)\n",
                median(update) / median(emptyPaint), median(update) * 1e3, median(emptyPaint) * 1e3);
    std::printf("widgets before and after %d updates: %lld, %lld%s\n", iterations,
                static_cast<long long>(widgetsBefore), static_cast<long long>(widgetsAfter),
                widgetsBefore == widgetsAfter ? "" : "  (the tree changed on update)");
    return widgetsBefore == widgetsAfter ? 0 : 1;
}
