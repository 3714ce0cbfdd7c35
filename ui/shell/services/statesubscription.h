#pragma once

#include <utility>

namespace parcelo {

// A listener on a StateNotifier for as long as this object lives; the notifier must
// outlive it (the services outlive every screen).
template <typename Notifier> class StateSubscription
{
public:
    StateSubscription() = default;
    // listener(previous, next), as the notifier's listeners take it.
    template <typename Listener>
    StateSubscription(Notifier &notifier, Listener listener)
        : m_notifier(&notifier)
        , m_id(notifier.addListener(std::move(listener)))
    {
    }
    ~StateSubscription() { reset(); }
    StateSubscription(StateSubscription &&other) noexcept
        : m_notifier(std::exchange(other.m_notifier, nullptr))
        , m_id(other.m_id)
    {
    }
    StateSubscription &operator=(StateSubscription &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_notifier = std::exchange(other.m_notifier, nullptr);
            m_id = other.m_id;
        }
        return *this;
    }

    void reset()
    {
        if (m_notifier)
            m_notifier->removeListener(m_id);
        m_notifier = nullptr;
    }

private:
    Notifier *m_notifier = nullptr;
    int m_id = 0;
};

// Calls onChange (no arguments) whenever the notifier's state changes.
template <typename Notifier, typename F>
StateSubscription<Notifier> watch(Notifier &notifier, F onChange)
{
    return StateSubscription<Notifier>(
        notifier, [onChange = std::move(onChange)](const auto &, const auto &) { onChange(); });
}

} // namespace parcelo
