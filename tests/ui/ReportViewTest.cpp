/*
 * Checks the weekly report page by the texts it shows, the pixels it paints and the file it
 * exports. A test builds a model and passes it to open(), which shows the page with a fake file
 * chooser in place of a real dialog; later models go to the same page through setModel(). The
 * export tests set the chooser's answer before clicking, then look at the request it received, the
 * toast and the files in a temporary folder.
 */
#include "ui/pages/ReportView.h"

#include "FakeFileChooser.h"
#include "UiTest.h"
#include "ui/DashboardPages.h"
#include "ui/pages/ReportFigures.h"
#include "ui/pages/WeeklyChart.h"
#include "ui/theme/Brand.h"
#include "ui/widgets/CardFrame.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

using testing::UiTest;

// A week with a day over the 4-hour limit and three outside changes.
uimodel::DashboardModel typicalWeek()
{
    uimodel::DashboardModel model = testing::baseModel();
    // Minutes per day from Monday. They add up to 592, the first total below, shown as 9h 52m.
    // Spread over the three days with time this is about 197 minutes, the "3h 17m" average. Only
    // the 312 exceeds the limit of 240.
    model.activity.week = {185, 312, 95, 0, 0, 0, 0};
    // The 7.9 is shown as "7", so the fraction is cut and not rounded. The 142 is in minutes and
    // reads "2h 22m".
    model.activity.weekTotals = {592, 5, 7.9, 142, 1};
    model.outsideChanges = {
        {model.now - 3600, "Codex hooks were edited outside Tarnwell."},
        {model.now - 86400, "Working hours changed in state.json."},
        {model.now - 2 * 86400, "Claude Code’s Tarnwell hook was removed."},
    };
    return model;
}

class ReportViewTest : public UiTest
{
protected:
    // Declared before the page, which holds a pointer to it: members are destroyed in reverse
    // order, so the page goes first.
    testing::FakeFileChooser chooser;
    std::unique_ptr<ReportView> page;

    ReportView& open(const uimodel::DashboardModel& model, int width = 900)
    {
        // The chooser is swapped in a local copy of the context before the page is built from it.
        ui::PageContext context = stage.context();
        context.fileChooser = &chooser;
        page = std::make_unique<ReportView>(context);
        page->setModel(model, stage.actions());
        showAt(page.get(), width, 1400);
        return *page;
    }
};

TEST_F(ReportViewTest, TypicalWeekReadsInOrder)
{
    ReportView& view = open(typicalWeek());
    EXPECT_TRUE(dashboardPages().hasPage(uimodel::DashboardSection::report));
    // The tiles read across, not down: four titles, then four figures, then four captions. Each
    // change is followed by its time, so one hour before the model's now gives "Mar 4, 9:00 AM".
    const QStringList expected{
        "Your weekly report",
        "Export…",
        "How your agents worked this week, Monday to Sunday.",
        "Agent time",
        "Breaks taken",
        "Overtime turned away",
        "Overtime passes",
        "9h 52m",
        "5",
        "7",
        "1",
        "Longest session 2h 22m",
        "Coffee breaks your agents kept",
        "Prompts and tool calls refused",
        "Extra time you granted",
        "Agent time by day",
        "Average 3h 17m a working day",
        "Over the limit",
        "Daily limit 4h",
        "Changes made outside Tarnwell",
        "Codex hooks were edited outside Tarnwell.",
        "Mar 4, 9:00 AM",
        "Working hours changed in state.json.",
        "Mar 3, 10:00 AM",
        "Claude Code’s Tarnwell hook was removed.",
        "Mar 2, 10:00 AM",
        "Agents run as your user account, so Tarnwell can’t prevent these edits. It records them here and "
        "sends a notification.",
        "Agent time counts the stretches between policy checks; gaps over five minutes aren’t counted. "
        "Pauses "
        "and breaks you chose don’t count as overtime.",
    };
    EXPECT_EQ(testing::visibleTexts(&view), expected);
    EXPECT_TRUE(view.figures()->isRow());
}

TEST_F(ReportViewTest, EmptyWeekShowsZerosTheNoteAndNoChangesCard)
{
    uimodel::DashboardModel model = testing::baseModel();
    // Seven days of zero, not an empty list: the days exist but no time was spent.
    model.activity.week = std::vector<double>(7, 0.0);
    model.activity.weekTotals = {};
    // With the limit switched off its label must disappear too, which the loop over all texts
    // checks.
    model.schedule.limitEnabled = false;
    ReportView& view = open(model);
    const QStringList texts = testing::visibleTexts(&view);
    for (const char* shown : {"0m", "No sessions yet", "No agent time yet this week."}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(shown))) << shown;
    }
    for (const QString& text : texts) {
        EXPECT_FALSE(text.startsWith(QStringLiteral("Average"))) << qPrintable(text);
        EXPECT_FALSE(text.startsWith(QStringLiteral("Daily limit"))) << qPrintable(text);
    }
    // Counts whole texts, so "0m" is not included. The three are breaks, refused calls and passes.
    EXPECT_EQ(texts.count(QStringLiteral("0")), 3);
    EXPECT_FALSE(view.changesCard()->isVisibleTo(&view));
    EXPECT_FALSE(texts.contains(QStringLiteral("Changes made outside Tarnwell")));
}

TEST_F(ReportViewTest, CountsDropTheirFractionAndChangesStopAtEight)
{
    uimodel::DashboardModel model = typicalWeek();
    // Cut to "2", where rounding would give 3. The large count below must also appear without
    // digit grouping.
    model.activity.weekTotals.breaks = 2.9;
    model.activity.weekTotals.violations = 1234567;
    model.outsideChanges.clear();
    // Nine changes, each a minute older than the one before. Only the first eight get a row, so
    // "Change 9" is the one left out.
    for (int i = 0; i < 9; ++i) {
        model.outsideChanges.push_back({model.now - 60.0 * (i + 1), "Change " + std::to_string(i + 1)});
    }
    ReportView& view = open(model);
    QStringList texts = testing::visibleTexts(&view);
    EXPECT_TRUE(texts.contains(QStringLiteral("2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1234567")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Change 8")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Change 9")));

    // Fewer changes later: the same rows, fewer of them, and no rule under the last one.
    const auto widgets = view.findChildren<QWidget*>().size();
    model.outsideChanges.resize(2);
    view.setModel(model, stage.actions());
    testing::settle();
    texts = testing::visibleTexts(&view);
    EXPECT_TRUE(texts.contains(QStringLiteral("Change 2")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Change 3")));
    EXPECT_EQ(view.findChildren<QWidget*>().size(), widgets);
    int rules = 0;
    for (QWidget* child : view.changesCard()->findChildren<QWidget*>()) {
        // A rule is recognised by its height of one pixel. The visibility test leaves out rules
        // that belong to hidden rows.
        if (child->height() == 1 && child->isVisibleTo(&view)) {
            ++rules;
        }
    }
    EXPECT_EQ(rules, 2); // under the heading and between the two rows
}

TEST_F(ReportViewTest, NarrowPageStacksTheFiguresAndDropsTheAverageFirst)
{
    ReportView& view = open(typicalWeek(), 540);
    EXPECT_FALSE(view.figures()->isRow());
    const QStringList texts = testing::visibleTexts(&view);
    // When space runs short the average goes first, while both parts of the legend stay.
    EXPECT_FALSE(texts.contains(QStringLiteral("Average 3h 17m a working day")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Over the limit")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Daily limit 4h")));
    // Two by two: "Overtime turned away" sits under "Agent time".
    const auto* figures = view.figures();
    EXPECT_GT(figures->heightForWidth(540), 2 * figures->sizeHint().height());
}

TEST_F(ReportViewTest, TodaysBarIsOpaqueTheOthersHalfAndAboveTheLimitDark)
{
    ReportView& view = open(typicalWeek());
    WeeklyChart* chart = view.chart();
    // Taken after the page is shown, because the bars are placed inside the plot area of the
    // chart's current size.
    const auto geometry = chart->chartLayout().place(chart->plotRect());
    // A point inside a bar, clear of the grid lines.
    const auto inside = [&](std::size_t day) {
        const QRectF bar = geometry.bars[day];
        for (qreal y = bar.bottom() - 4; y > bar.top() + 4; y -= 1) {
            const bool onLine = std::any_of(geometry.markY.begin(), geometry.markY.end(),
                                            [y](double line) { return std::abs(line - y) < 3; }) ||
                                (geometry.ruleY && std::abs(*geometry.ruleY - y) < 3);
            if (!onLine) {
                return QPoint(static_cast<int>(bar.center().x()), static_cast<int>(y));
            }
        }
        return QPoint();
    };
    const QColor card = Brand::card();
    // Index 2 is today in this model and has the full colour; index 0 is a past day, mixed half
    // and half with the card behind it.
    EXPECT_TRUE(testing::near(testing::pixelAt(&view, chart, inside(2)), WeeklyChart::barColor()));
    EXPECT_TRUE(testing::near(testing::pixelAt(&view, chart, inside(0)),
                              testing::blend(WeeklyChart::barColor(), card, 0.5)));
    // Day 1 has 312 minutes against a limit of 240. The sample lies near the foot of the bar, so
    // the over-limit colour is not confined to the part above the line.
    EXPECT_TRUE(testing::near(testing::pixelAt(&view, chart, inside(1)), QColor(125, 33, 23)));
    {
        // Dark mode lasts only for this block. The same point must then show a different colour
        // for the same day.
        testing::ScopedAppearance dark(AppearanceMode::dark);
        view.update();
        EXPECT_TRUE(testing::near(testing::pixelAt(&view, chart, inside(1)), QColor(232, 115, 95)));
    }
}

// The weekly report as the user saves it, byte for byte.
class ReportExportTest : public ReportViewTest
{
protected:
    // Each test gets its own folder, deleted with its contents when the test ends.
    QTemporaryDir folder;

    static uimodel::DashboardModel fixtureWeek()
    {
        uimodel::DashboardModel model = typicalWeek();
        // Fixed, because the saved file is compared with a stored one byte for byte.
        model.now = 1797343500; // 2026-12-15T14:05:00Z
        // The half minute is deliberate: 185 + 312.5 + 95 gives the 592.5 below, so fractions must
        // survive into the file.
        model.activity.week = {185, 312.5, 95, 0, 0, 0, 0};
        model.activity.weekTotals = {592.5, 5, 7, 142, 1};
        // 3500 seconds before now, so this break is already over.
        model.schedule.breakUntil = 1797340000;
        return model;
    }

    QString path(const QString& name) const { return folder.filePath(name); }
    static QByteArray read(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    std::optional<std::string> toast() const { return stage.ui->toast(); }
};

TEST_F(ReportExportTest, SavesTheWeekAsTheFixtureSays)
{
    ReportView& view = open(fixtureWeek());
    // Must be set before the click, since the click is what asks the chooser.
    chooser.answer = path(QStringLiteral("week-50.json")).toStdString();
    QTest::mouseClick(view.exportButton(), Qt::LeftButton);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].suggestedName, "tarnwell-weekly-report.json");
    EXPECT_EQ(chooser.requests[0].extension, "json");
    EXPECT_EQ(toast(), "Saved week-50.json.");
    const QByteArray fixture = read(QStringLiteral(TW_SOURCE_DIR "/tests/data/ui/weekly-report.json"));
    // read() returns nothing for a file it cannot open. Without this check, a missing fixture and
    // a missing export would compare as equal.
    ASSERT_FALSE(fixture.isEmpty());
    EXPECT_EQ(read(path(QStringLiteral("week-50.json"))), fixture);
}

TEST_F(ReportExportTest, CancelReportsNothingAndFailuresAreNeverSaved)
{
    ReportView& view = open(fixtureWeek());
    // Planted so that a cancelled export shows up if it replaces or clears the message.
    stage.ui->setToast(std::string("Earlier message"));

    // No answer stands for a cancelled dialog: no file may appear and no toast may change.
    chooser.answer.reset();
    QTest::mouseClick(view.exportButton(), Qt::LeftButton);
    EXPECT_EQ(toast(), "Earlier message");
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    // A folder that is a file: nothing can be written there, whoever runs the test.
    QFile blocker(path(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    chooser.answer = path(QStringLiteral("not-a-folder/report.json")).toStdString();
    QTest::mouseClick(view.exportButton(), Qt::LeftButton);
    EXPECT_EQ(toast(), "The report couldn’t be saved.");

    // A figure JSON cannot hold makes no export at all: the old file stays, and it is not "saved".
    const QString existing = path(QStringLiteral("tarnwell-weekly-report.json"));
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("last week");
    old.close();
    uimodel::DashboardModel broken = fixtureWeek();
    // JSON has no way to write NaN, so one bad day must stop the whole export before the old file
    // is touched.
    broken.activity.week[2] = std::numeric_limits<double>::quiet_NaN();
    view.setModel(broken, stage.actions());
    chooser.answer = existing.toStdString();
    // The failure above left the same message. Clearing it proves that the next one comes from
    // this click.
    stage.ui->setToast(std::nullopt);
    QTest::mouseClick(view.exportButton(), Qt::LeftButton);
    EXPECT_EQ(toast(), "The report couldn’t be saved.");
    EXPECT_EQ(read(existing), QByteArray("last week"));

    // The same destination with a sound week: replaced in one step.
    view.setModel(fixtureWeek(), stage.actions());
    // The chooser still holds the same answer, so this click overwrites the file that the failed
    // export left alone.
    QTest::mouseClick(view.exportButton(), Qt::LeftButton);
    EXPECT_EQ(toast(), "Saved tarnwell-weekly-report.json.");
    EXPECT_TRUE(read(existing).startsWith("{\n"));
    // The two files are the blocker and the report.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2); // no temporary file left
}

} // namespace

} // namespace tarnwell::testing
