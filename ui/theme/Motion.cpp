/*
 * Keeps one process-wide switch for animation, which setEnabled can change at any time.
 */
#include "ui/theme/Motion.h"

#include <QtGlobal>

namespace tarnwell::ui::Motion {

namespace {

bool& flag()
{
    // Unset or non-numeric text reads as 0, which leaves motion on.
    static bool value = qEnvironmentVariableIntValue("TARNWELL_REDUCE_MOTION") == 0;
    return value;
}

} // namespace

bool enabled()
{
    return flag();
}

void setEnabled(bool enabled)
{
    flag() = enabled;
}

} // namespace tarnwell::ui::Motion
