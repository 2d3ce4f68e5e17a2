// The snapshot's derived values: warnings override the policy, and the Home page's change is the
// first undismissed one in list order.

#include "core/QuorinPolicy.h"
#include "ui-model/Models.h"

#include <gtest/gtest.h>

namespace tarnwell::testing {

using namespace tarnwell::uimodel;

using namespace tarnwell;

namespace {

// The policy answers paused for this model, which differs from invalid, so a warning that
// overrides the policy shows up as a changed status. The fixed moment keeps the result independent
// of the day the test runs.
DashboardModel pausedModel()
{
    DashboardModel model;
    model.schedule.paused = true;
    model.now = 1'765'800'000;
    return model;
}

} // namespace

TEST(DashboardModelTest, WarningsMakeTheStatusInvalidWithoutThePolicy)
{
    const DashboardModel plain = pausedModel();
    // Comparing with the policy on the same four inputs shows that the model passes its own fields
    // on; the literal paused below keeps both sides from being wrong together.
    EXPECT_EQ(plain.status(), core::QuorinPolicy::status(plain.schedule, plain.activity.metrics(), plain.now,
                                                         plain.calendar));
    EXPECT_EQ(plain.status(), core::QuorinStatus::paused);
    EXPECT_FALSE(plain.needsAttention());
    EXPECT_FALSE(plain.showsResetActivity());

    DashboardModel settings = pausedModel();
    settings.settingsWarning = ""; // present, however empty
    EXPECT_EQ(settings.status(), core::QuorinStatus::invalid);
    EXPECT_TRUE(settings.needsAttention());
    // A settings warning needs attention but does not offer the activity reset. Of the two
    // warnings, the activity one alone does.
    EXPECT_FALSE(settings.showsResetActivity());

    DashboardModel activity = pausedModel();
    activity.activityWarning = "activity.json could not be read";
    EXPECT_EQ(activity.status(), core::QuorinStatus::invalid);
    EXPECT_TRUE(activity.needsAttention());
    EXPECT_TRUE(activity.showsResetActivity());

    // The status reads the snapshot's activity: a running overtime pass while off shift.
    DashboardModel overtime;
    overtime.schedule.workingEnabled = true;
    // With working hours on and no days chosen, whatever moment is used falls off shift, so the
    // pass ending 600 seconds after now is what matters.
    overtime.schedule.days = {};
    overtime.now = 1'765'800'000;
    overtime.activity.overtimeUntil = overtime.now + 600;
    EXPECT_EQ(overtime.status(), core::QuorinPolicy::status(overtime.schedule, overtime.activity.metrics(),
                                                            overtime.now, overtime.calendar));
}

TEST(DashboardModelTest, HomeChangeIsTheFirstUndismissedInListOrder)
{
    struct Case
    {
        std::vector<double> dates;
        double dismissedBefore;
        std::optional<double> expected;
    };
    // The cut-off is strict: with dates 100 and 50 dismissed before 100, the change at exactly 100
    // counts as dismissed too, so nothing is left. With 60, 100 is still later and is returned.
    const Case cases[] = {
        {{100, 50}, 100, std::nullopt},
        {{100, 50}, 60, 100},
        {{50, 100}, 40, 50}, // the first in list order, not the newest
        {{}, 0, std::nullopt},
        {{}, -1e9, std::nullopt},
        {{100}, 99.5, 100},
    };
    for (const Case& c : cases) {
        DashboardModel model;
        for (const double date : c.dates) {
            model.outsideChanges.push_back({date, "changed at " + std::to_string(date)});
        }
        model.dismissedChangesBefore = c.dismissedBefore;
        const auto change = model.homeChange();
        // Reduces the change to its date, so that having no change can be compared with nullopt.
        EXPECT_EQ(change ? std::optional(change->date) : std::nullopt, c.expected);
    }
}

} // namespace tarnwell::testing
