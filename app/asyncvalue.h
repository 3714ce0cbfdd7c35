#pragma once

#include "core/async/rundetached.h"
#include "core/state/statenotifier.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace parcelo {

// A container entry that becomes available when an asynchronous computation completes.
// It holds nothing while loading and after a failure, and never changes once it has a value.
template <typename T> class AsyncValue : public StateNotifier<std::optional<T>>
{
public:
    explicit AsyncValue(std::function<QCoro::Task<T>()> load)
        : StateNotifier<std::optional<T>>(std::nullopt)
    {
        runDetached(run(std::move(load)), Logger(QStringLiteral("AppContainer")));
    }

    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }

private:
    QCoro::Task<> run(std::function<QCoro::Task<T>()> load)
    {
        // The entry lives as long as the container, which outlives the event loop's work.
        try {
            T value = co_await load();
            m_loading = false;
            this->setState(std::move(value));
        } catch (...) {
            m_loading = false;
            m_failed = true;
        }
    }

    bool m_loading = true;
    bool m_failed = false;
};

} // namespace parcelo
