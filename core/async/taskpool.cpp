/*
 * Queues callbacks on the application object, to run later in that object's thread, or runs them
 * at once without one, and holds the pools' shared logger.
 */
#include "core/async/taskpool.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace parcelo::detail {

void postToEventLoop(std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

const Logger &taskPoolLogger()
{
    static const Logger logger(QStringLiteral("TaskPool"));
    return logger;
}

} // namespace parcelo::detail
