/*
 * Checks the break texts: whether a break is running, the message that goes with it, and the
 * countdown to its end. The first two read the fixture's model, whose times are seconds; the
 * countdown takes the end and the current time directly. Much of the weight lies on odd doubles
 * (NaN, infinities, huge values), which must give a defined result.
 */
#include "ui-model/CoffeeBreakPresentation.h"

#include "DashboardFixture.h"

#include <limits>

namespace tarnwell::testing {

using namespace tarnwell::uimodel;

namespace {

namespace coffee = CoffeeBreakPresentation;

class CoffeeBreakPresentationTest : public testing::DashboardFixture
{
};

TEST_F(CoffeeBreakPresentationTest, ABreakRunsOnlyBeforeItsEnd)
{
    // The end itself no longer counts as a break. NaN compares false with everything, so the check
    // must ask whether the end is later than now; a negated "not later" would report a break.
    const struct
    {
        double breakUntil;
        bool onBreak;
    } cases[] = {
        {0, false},
        {model.now, false},
        {model.now - 60, false},
        {model.now + 0.001, true},
        {model.now + 900, true},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.breakUntil);
        model.schedule.breakUntil = entry.breakUntil;
        EXPECT_EQ(coffee::onBreak(model), entry.onBreak);
    }
}

TEST_F(CoffeeBreakPresentationTest, MessageTellsTheSessionAndTheWholeBreakLength)
{
    model.activity.sessionMinutes = 125;
    model.activity.lastCheck = model.now - 30;
    model.schedule.breakLength = 15;
    EXPECT_EQ(coffee::message(model),
              "Your agents have worked 2h 5m without a break. Time for 15 minutes off.");

    // Minutes are cut off, not rounded. NaN becomes 0 and 1e300 stops at the largest 64-bit
    // integer, since casting either directly would be undefined.
    const struct
    {
        double length;
        const char* number;
    } lengths[] = {{7.5, "7"},
                   {0.5, "0"},
                   {std::numeric_limits<double>::quiet_NaN(), "0"},
                   {1e300, "9223372036854775807"}};
    for (const auto& entry : lengths) {
        SCOPED_TRACE(entry.length);
        model.schedule.breakLength = entry.length;
        EXPECT_EQ(coffee::message(model), "Your agents have worked 2h 5m without a break. Time for " +
                                              std::string(entry.number) + " minutes off.");
    }

    // A last check more than five minutes ago ends the session.
    model.schedule.breakLength = 10;
    // sessionMinutes is still 125, but 301 seconds exceed the five-minute limit of 300, so the
    // message says 0m.
    model.activity.lastCheck = model.now - 301;
    EXPECT_EQ(coffee::message(model), "Your agents have worked 0m without a break. Time for 10 minutes off.");

    // A running break takes over the whole message; session and break length no longer appear.
    model.schedule.breakUntil = model.now + 60;
    EXPECT_EQ(coffee::message(model), "Your agents are resting. New requests wait until the break ends.");
}

TEST(CoffeeBreakCountdownTest, RoundsUpToWholeSecondsAndNeverGoesBelowZero)
{
    const double at = 1'772'636'400; // any moment
    // Part seconds round up, so 61.2 shows 01:02 and 0.4 still shows 00:01. Minutes do not roll
    // over into hours: 7500 seconds are 125:00. Above 1,000,000 seconds there is no text, nor for
    // NaN, while a negative value of any size shows 00:00.
    const struct
    {
        double left;
        std::optional<std::string> text;
    } cases[] = {
        {61.2, "01:02"},
        {900, "15:00"},
        {7500, "125:00"},
        {0.4, "00:01"},
        {1, "00:01"},
        {0, "00:00"},
        {-3, "00:00"},
        {1'000'000, "16666:40"},
        {1'000'000.5, std::nullopt},
        {1e300, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {-std::numeric_limits<double>::infinity(), "00:00"},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.left);
        EXPECT_EQ(coffee::countdown(at + entry.left, at), entry.text);
    }
}

} // namespace

} // namespace tarnwell::testing
