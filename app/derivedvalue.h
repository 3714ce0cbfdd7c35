#pragma once

#include "core/state/statenotifier.h"

#include <functional>
#include <utility>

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

    void recompute() { this->setState(m_compute()); }

private:
    Compute m_compute;
};

} // namespace parcelo
