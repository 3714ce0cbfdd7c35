#pragma once

#include "core/state/statenotifier.h"

#include <QObject>
#include <functional>
#include <memory>

namespace parcelo {

// A Qt signal for a service's state: changed() is emitted, synchronously, every time the
// service's watchers are told of a new state (StateNotifier's rule: only a state that
// differs; every replacement of a list or map). It lets a QObject facade forward state
// changes to QML through NOTIFY signals instead of polling. A facade owns one per service
// it watches:
//
//     class InboxController : public QObject
//     {
//         Q_OBJECT
//         Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
//     public:
//         explicit InboxController(ReceiveHistoryService &history, QObject *parent = nullptr)
//             : QObject(parent), m_history(history), m_historyChanged(history)
//         {
//             connect(&m_historyChanged, &StateChangeSignal::changed, this,
//                 &InboxController::unreadCountChanged);
//         }
//         int unreadCount() const { return m_history.unreadCount(); }
//     Q_SIGNALS:
//         void unreadCountChanged();
//     private:
//         ReceiveHistoryService &m_history;
//         StateChangeSignal m_historyChanged;
//     };
//
// It subscribes on construction and unsubscribes on destruction; when the service goes
// first, it simply stays silent. Used on the event loop only.
class StateChangeSignal : public QObject
{
    Q_OBJECT

public:
    template <typename S>
    explicit StateChangeSignal(StateNotifier<S> &notifier, QObject *parent = nullptr)
        : QObject(parent)
    {
        const int id = notifier.addListener([this](const S &, const S &) { Q_EMIT changed(); });
        m_unsubscribe = [&notifier, id, alive = notifier.lifetime()] {
            if (!alive.expired())
                notifier.removeListener(id);
        };
    }
    ~StateChangeSignal() override { m_unsubscribe(); }

Q_SIGNALS:
    // The watched service's state was replaced by a different one.
    void changed();

private:
    std::function<void()> m_unsubscribe;
};

} // namespace parcelo
