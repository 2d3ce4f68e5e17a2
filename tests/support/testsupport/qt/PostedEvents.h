#pragma once
// Shows that an event did not come without waiting a while for it: once its source is gone (a
// reply handled, a process object deleted), every event it could still have posted is ahead of a
// marker posted now, so the marker's arrival is the positive sign that the queue has been worked
// through.

#include <QMetaObject>
#include <QObject>
#include <QTest>
#include <memory>

namespace tarnwell::testing {

// Posts a marker to `receiver` and runs the event loop until it arrives (false after `timeoutMs`):
// everything posted to the receiver's thread before this call has then been delivered.
[[nodiscard]] inline bool deliverPostedEvents(QObject& receiver, int timeoutMs = 10'000)
{
    // Shared with the queued call, which may outlive this frame when the wait times out.
    const auto arrived = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        &receiver, [arrived] { *arrived = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *arrived; }, timeoutMs);
}

} // namespace tarnwell::testing
