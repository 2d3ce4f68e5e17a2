/*
 * Builds and launches the detached shell loop that waits for a process id to disappear before
 * running a program.
 */
#include "store/update/HandOver.h"

#include <QDir>
#include <QProcess>

namespace tarnwell::store {

QStringList HandOver::arguments(qint64 pid, const QString& program)
{
    // kill -0 sends no signal; it fails once the process no longer exists, which ends the loop.
    const QString script = QStringLiteral("while kill -0 ") + QString::number(pid) +
                           QStringLiteral(" 2>/dev/null; do sleep 0.2; done; exec \"$1\"");
    return {QStringLiteral("-c"), script, QStringLiteral("sh"), program};
}

bool HandOver::start(qint64 pid, const QString& program)
{
    return QProcess::startDetached(QStringLiteral("/bin/sh"), arguments(pid, program), QDir::homePath());
}

} // namespace tarnwell::store
