#include "core/async/endofpass.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <utility>
#include <vector>

namespace parcelo {

namespace {

struct PassEnd
{
    struct Item
    {
        QPointer<QObject> context;
        bool guarded = false;
        std::function<void()> work;
    };

    QPointer<QAbstractEventDispatcher> hooked;
    std::vector<Item> pending;

    void run()
    {
        // Work added by work runs in the same turn: the loop is about to wait, and nothing
        // else would wake it for that work.
        while (!pending.empty()) {
            std::vector<Item> items = std::exchange(pending, {});
            for (Item &item : items) {
                if (!item.guarded || item.context)
                    item.work();
            }
        }
    }
};

PassEnd &passEnd()
{
    thread_local PassEnd state;
    return state;
}

} // namespace

void runAtEndOfPass(QObject *context, std::function<void()> work)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) {
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
        return;
    }
    PassEnd &state = passEnd();
    if (state.hooked != dispatcher) {
        state.hooked = dispatcher;
        // A loop that waits says so just before; one that does not says it is awake each
        // time it looks for events.
        QObject::connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
            [] { passEnd().run(); }, Qt::DirectConnection);
        QObject::connect(
            dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [] { passEnd().run(); },
            Qt::DirectConnection);
    }
    state.pending.push_back(PassEnd::Item {context, context != nullptr, std::move(work)});
}

} // namespace parcelo
