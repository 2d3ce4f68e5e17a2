#include "store/desktop/QtScheduler.h"

#include <QTimer>

namespace tarnwell::store {

void QtScheduler::after(std::chrono::milliseconds delay, std::function<void()> task)
{
    // A negative delay would be refused by the timer; it means "as soon as possible".
    const std::chrono::milliseconds wait = delay.count() < 0 ? std::chrono::milliseconds(0) : delay;
    QTimer::singleShot(wait, this, [task = std::move(task)] { task(); });
}

} // namespace tarnwell::store
