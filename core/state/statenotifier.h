#pragma once

#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace parcelo {

// Holds one immutable state value and tells listeners when it is replaced by a
// different one (operator==). Services derive from it. List and map states are held
// as std::shared_ptr<const ...>, whose == compares identity: each replacement by a new
// object is therefore always told, as watchers of those lists expect.
template <typename S> class StateNotifier
{
public:
    using State = S;
    using Listener = std::function<void(const S &previous, const S &next)>;

    explicit StateNotifier(S initial)
        : m_state(std::move(initial))
    {
    }
    virtual ~StateNotifier() = default;
    StateNotifier(const StateNotifier &) = delete;
    StateNotifier &operator=(const StateNotifier &) = delete;

    const S &state() const { return m_state; }

    // Returns a handle for removeListener. Listeners run synchronously, in the order
    // they were added, after the state has been replaced.
    int addListener(Listener listener)
    {
        const int id = ++m_lastId;
        m_listeners.emplace(id, std::move(listener));
        return id;
    }
    void removeListener(int id) { m_listeners.erase(id); }

    // Expires when this notifier is destroyed: lets a subscriber that may outlive it tell
    // whether removeListener can still be called.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

protected:
    // Replaces the state; listeners are told only when the new state differs.
    void setState(S next)
    {
        if (next == m_state)
            return;
        S previous = std::exchange(m_state, std::move(next));
        // Copy so that a listener may add or remove listeners while being told.
        const auto listeners = m_listeners;
        for (const auto &[id, listener] : listeners) {
            if (m_listeners.count(id))
                listener(previous, m_state);
        }
    }

private:
    S m_state;
    std::map<int, Listener> m_listeners;
    int m_lastId = 0;
    std::shared_ptr<const void> m_lifetime = std::make_shared<const int>(0);
};

} // namespace parcelo
