/*
 * Opens the process-wide syslog connection on construction, tags each line with the process id,
 * and closes it on destruction.
 */
#include "store/desktop/Syslog.h"

#include <QtGlobal>
#include <syslog.h>

namespace tarnwell::store {

Syslog::Syslog()
{
    ::openlog("tarnwell-app", LOG_PID, LOG_USER);
}

Syslog::~Syslog()
{
    ::closelog();
}

void Syslog::write(const std::string& line)
{
    ::syslog(LOG_WARNING, "%s", line.c_str());
    qWarning("%s", line.c_str());
}

} // namespace tarnwell::store
