#pragma once
// Delayed tasks on the main thread's event loop. Tasks still waiting when the scheduler is
// destroyed never run.

#include "ui-model/DashboardUIState.h"

#include <QObject>

namespace tarnwell::store {

class QtScheduler final : public QObject, public uimodel::Scheduler
{
    Q_OBJECT

public:
    explicit QtScheduler(QObject* parent = nullptr) : QObject(parent) {}

    // Never runs the task inside this call, even with no delay.
    void after(std::chrono::milliseconds delay, std::function<void()> task) override;
};

} // namespace tarnwell::store
