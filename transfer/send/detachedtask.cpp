#include "transfer/send/detachedtask.h"

#include <exception>

namespace parcelo {

namespace {

QCoro::Task<> guarded(QCoro::Task<> task, Logger logger)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        logger.warning(QStringLiteral("Background task failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        logger.warning(QStringLiteral("Background task failed"));
    }
}

} // namespace

void runDetached(QCoro::Task<> task, Logger logger)
{
    // The coroutine frame frees itself when it ends, also when its task handle is gone.
    [[maybe_unused]] auto started = guarded(std::move(task), std::move(logger));
}

} // namespace parcelo
