#pragma once
// Callbacks that may be called after their owner is gone: the dashboard's action table, a
// notification service's answer, an engine run's end, a delayed toast. Each is wrapped once here
// rather than checking a weak pointer of its own.

#include <QObject>
#include <QPointer>
#include <functional>
#include <type_traits>
#include <utility>

namespace tarnwell::store {

// A callable that runs `function` with its arguments while `owner` lives, and does nothing once
// `owner` has been destroyed; it then returns a value-initialised result (false for a bool), so
// an action that answers whether it was carried out answers no. `function` may use the owner
// freely (capture it as `this`): it never runs without it. Main thread only, as QPointer is.
template <typename Function> [[nodiscard]] auto whileAlive(QObject* owner, Function function)
{
    return [owner = QPointer<QObject>(owner), function = std::move(function)](auto&&... arguments) mutable {
        using Result = std::invoke_result_t<Function&, decltype(arguments)...>;
        if (owner.isNull()) {
            if constexpr (std::is_void_v<Result>) {
                return;
            } else {
                return Result{};
            }
        }
        return std::invoke(function, std::forward<decltype(arguments)>(arguments)...);
    };
}

} // namespace tarnwell::store
