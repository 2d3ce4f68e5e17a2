#pragma once
// Starts a program once this process has ended: a detached `/bin/sh` polls the process id every
// 0.2 seconds and then replaces itself with the program. The move to ~/Applications and "Install
// and Relaunch" use it to open the new copy after the running one has quit. The program's path
// travels only as the script's positional parameter "$1", never inside the script text.

#include <QString>
#include <QStringList>

namespace tarnwell::store {

class HandOver
{
public:
    // The arguments of /bin/sh: "-c", the script (the only variable part is the decimal process
    // id), "sh" as the script's $0, then `program` as $1.
    [[nodiscard]] static QStringList arguments(qint64 pid, const QString& program);
    // Starts /bin/sh detached, in the home folder. False when it could not be started.
    [[nodiscard]] static bool start(qint64 pid, const QString& program);
};

} // namespace tarnwell::store
