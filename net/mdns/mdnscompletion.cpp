/*
 * Suspends a caller until a step ends; finished() is emitted once, so waiting on a step already
 * done would never resume.
 */
#include "net/mdns/mdnscompletion.h"

#include <QCoro/QCoroSignal>

namespace parcelo {

QCoro::Task<void> MdnsCompletion::wait(std::shared_ptr<MdnsCompletion> completion)
{
    if (!completion || completion->isDone())
        co_return;
    co_await qCoro(completion.get(), &MdnsCompletion::finished);
}

} // namespace parcelo
