// What the dashboard costs to draw. Prints, as ratios of medians measured side by side in one
// run on the offscreen platform:
//   - building the page under test alone for a full snapshot (built, laid out at the width the
//     default window gives a page, and painted once into an image) against building and painting
//     an empty QWidget page of the same size;
//   - the same with the whole dashboard window (sidebar, page column) at the page, against an
//     empty widget of the window's size;
//   - one snapshot update of the page (setModel and a repaint) against painting the empty page;
// and checks that snapshot updates leave the widget tree alone: after many updates the page has
// exactly the widgets it had before (the same objects, none added or removed).
// Usage: tarnwell-ui-bench [iterations] [section]  (defaults: 200, home)
#include "Measure.h"
#include "testsupport/qt/UiFixture.h"
#include "ui/DashboardPages.h"
#include "ui/shell/DashboardView.h"
#include "ui/theme/Motion.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

using tarnwell::bench::median;
using tarnwell::bench::seconds;
namespace testing = tarnwell::testing;
using tarnwell::uimodel::DashboardModel;
using tarnwell::uimodel::DashboardSection;

constexpr int windowWidth = 1120;
constexpr int windowHeight = 870;
// The page column of the default window: 1120 less the sidebar (216), its rule and 28 each side.
constexpr int pageWidth = windowWidth - 216 - 1 - 2 * 28;

void paintInto(QWidget& widget, QImage& image)
{
    image.fill(Qt::transparent);
    QPainter painter(&image);
    widget.render(&painter);
}

// Everything a page can show at once: a working day with a change made outside Tarnwell, badges
// earned, both agents reported and a week of activity.
DashboardModel fullModel()
{
    DashboardModel model = testing::modelFor(tarnwell::uimodel::StatusKind::working);
    model.outsideChanges = {{model.now - 420, "Working hours changed to 8:00 AM – 6:00 PM in state.json."},
                            {model.now - 9000, "Claude Code’s hooks were edited outside Tarnwell."}};
    model.activity.breaks = 2;
    model.activity.violations = 0;
    return model;
}

// The page as the window builds it: made from the page table, given the snapshot, laid out at the
// column's width and its own height for that width.
std::unique_ptr<tarnwell::ui::DashboardPage> buildPage(DashboardSection section, testing::UiStage& stage,
                                                       const DashboardModel& model, QSize size)
{
    std::unique_ptr<tarnwell::ui::DashboardPage> page(
        tarnwell::ui::dashboardPages().makePage(section, stage.context()));
    page->setModel(model, stage.actions());
    page->resize(size);
    if (QLayout* layout = page->layout()) {
        layout->activate();
    }
    return page;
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

    const int iterations = argc > 1 ? static_cast<int>(std::max(5L, std::strtol(argv[1], nullptr, 10))) : 200;
    const auto section =
        argc > 2 ? tarnwell::uimodel::dashboardSectionFromRaw(argv[2]) : DashboardSection::home;
    if (!section) {
        std::fprintf(stderr, "tarnwell-ui-bench: unknown section %s\n", argv[2]);
        return 2;
    }
    const DashboardModel model = fullModel();

    // The page's size at the column's width.
    QSize pageSize;
    {
        testing::UiStage stage;
        auto page = buildPage(*section, stage, model, QSize(pageWidth, windowHeight));
        const int height =
            page->hasHeightForWidth() ? page->heightForWidth(pageWidth) : page->sizeHint().height();
        pageSize = QSize(pageWidth, std::max(1, height));
    }
    QImage pageImage(pageSize, QImage::Format_ARGB32_Premultiplied);
    QImage windowImage(windowWidth, windowHeight, QImage::Format_ARGB32_Premultiplied);

    std::vector<double> page;
    std::vector<double> emptyPage;
    std::vector<double> window;
    std::vector<double> emptyWindow;
    for (int i = 0; i < iterations; ++i) {
        testing::UiStage stage;
        stage.ui->navigate(*section);
        page.push_back(seconds([&] {
            auto built = buildPage(*section, stage, model, pageSize);
            paintInto(*built, pageImage);
        }));
        emptyPage.push_back(seconds([&] {
            QWidget blank;
            blank.resize(pageSize);
            paintInto(blank, pageImage);
        }));
        window.push_back(seconds([&] {
            tarnwell::ui::DashboardView view(stage.context(), tarnwell::ui::dashboardPages());
            view.setModel(model, stage.actions());
            view.resize(windowWidth, windowHeight);
            paintInto(view, windowImage);
        }));
        emptyWindow.push_back(seconds([&] {
            QWidget blank;
            blank.resize(windowWidth, windowHeight);
            paintInto(blank, windowImage);
        }));
    }

    // Updates: a tick of the store (3 seconds on, a little more agent time) on one page.
    testing::UiStage stage;
    auto updated = buildPage(*section, stage, model, pageSize);
    paintInto(*updated, pageImage);
    const auto before = updated->findChildren<QWidget*>();
    const std::set<QWidget*> widgetsBefore(before.begin(), before.end());
    QWidget blank;
    blank.resize(pageSize);
    const auto actions = stage.actions();
    std::vector<double> update;
    std::vector<double> emptyPaint;
    DashboardModel next = model;
    for (int i = 0; i < iterations; ++i) {
        next.now += 3;
        next.activity.minutes += 0.05;
        update.push_back(seconds([&] {
            updated->setModel(next, actions);
            paintInto(*updated, pageImage);
        }));
        emptyPaint.push_back(seconds([&] { paintInto(blank, pageImage); }));
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto after = updated->findChildren<QWidget*>();
    const std::set<QWidget*> widgetsAfter(after.begin(), after.end());
    const bool same = widgetsBefore == widgetsAfter;

    const char* name = argv[2] != nullptr ? argv[2] : "home";
    std::printf("page under test: %s, %d iterations, page %dx%d, window %dx%d\n", name, iterations,
                pageSize.width(), pageSize.height(), windowWidth, windowHeight);
    std::printf("build and paint, the page : empty page        %.1f  (%.2f ms : %.3f ms)\n",
                median(page) / median(emptyPage), median(page) * 1e3, median(emptyPage) * 1e3);
    std::printf("build and paint, dashboard : empty window      %.1f  (%.2f ms : %.3f ms)\n",
                median(window) / median(emptyWindow), median(window) * 1e3, median(emptyWindow) * 1e3);
    std::printf("snapshot update and repaint : empty page paint %.1f  (%.2f ms : %.3f ms)\n",
                median(update) / median(emptyPaint), median(update) * 1e3, median(emptyPaint) * 1e3);
    std::printf("widgets before and after %d updates: %zu, %zu%s\n", iterations, widgetsBefore.size(),
                widgetsAfter.size(), same ? " (the same objects)" : "  (the tree changed on update)");
    return same ? 0 : 1;
}
