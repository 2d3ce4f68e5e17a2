#pragma once
// A dashboard snapshot in New York time on Wednesday 4 March 2026 at 10:00, with the default
// schedule (09:00-22:00 Monday to Friday, 240-minute limit, 15-minute break every 120 minutes).

#include "LocaleFixtures.h"
#include "testsupport/ScopedTimeZone.h"
#include "ui-model/Models.h"

#include <gtest/gtest.h>

namespace tarnwell::testing {

class DashboardFixture : public ::testing::Test
{
protected:
    ScopedTimeZone zone{"America/New_York"};
    uimodel::DashboardModel model;

    DashboardFixture() { model.now = at(2026, 3, 4, 10, 0); }

public:
    // A local wall time in the fixture's zone.
    static double at(int year, int month, int day, int hour, int minute)
    {
        return core::Calendar{}.instant(core::CivilDate{year, month, day}, hour, minute);
    }
};

} // namespace tarnwell::testing
