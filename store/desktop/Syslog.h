#pragma once
// The system log: one warning line per message, under the application's own name, and the same
// line on standard error (Qt's warning channel) for whoever started the application by hand.

#include "store/Platform.h"

namespace tarnwell::store {

class Syslog final : public SystemLog
{
public:
    Syslog();
    ~Syslog() override;
    Syslog(const Syslog&) = delete;
    Syslog& operator=(const Syslog&) = delete;

    // The line is passed as an argument, never as the format: a "%" in an error text is logged
    // as it stands.
    void write(const std::string& line) override;
};

} // namespace tarnwell::store
