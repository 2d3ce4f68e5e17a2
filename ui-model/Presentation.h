#pragma once
// Everything the views compute from a dashboard snapshot: the status card, the agent cards, the
// text formats, the schedule presets and summary, the badges and the weekly report.

#include "ui-model/AgentCardPresentation.h"
#include "ui-model/Badge.h"
#include "ui-model/Format.h"
#include "ui-model/SchedulePresets.h"
#include "ui-model/ScheduleSummary.h"
#include "ui-model/StatusPresentation.h"
#include "ui-model/WeeklyReport.h"
