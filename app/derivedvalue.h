#pragma once

#include "core/state/statenotifier.h"

#include <functional>
#include <utility>
#include <vector>

namespace parcelo {

// A container entry computed from other entries. The container calls recompute() when a
// watched entry changes; watchers of this value are told only when the result differs.
template <typename T> class DerivedValue : public StateNotifier<T>
{
public:
    using Compute = std::function<T()>;

    explicit DerivedValue(Compute compute)
        : StateNotifier<T>(compute())
        , m_compute(std::move(compute))
    {
    }
    ~DerivedValue() override
    {
        for (const auto &stop : m_stopWatching)
            stop();
    }

    // Recomputes whenever the source's state changes, until this value is destroyed. The
    // source must outlive this value (the container makes sources first).
    template <typename S> void watch(StateNotifier<S> &source)
    {
        const int id = source.addListener([this](const S &, const S &) { recompute(); });
        m_stopWatching.push_back([&source, id] { source.removeListener(id); });
    }

    void recompute() { this->setState(m_compute()); }

private:
    Compute m_compute;
    std::vector<std::function<void()>> m_stopWatching;
};

} // namespace parcelo
