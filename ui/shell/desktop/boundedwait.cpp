/*
 * Runs a coroutine against a time limit. A wrapper starts the work, records its result in a shared
 * Outcome and emits done; the waiter resumes on that signal or at the limit and reads the flags.
 */
#include "ui/shell/desktop/boundedwait.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <memory>

namespace parcelo {

namespace {

class Outcome : public QObject
{
    Q_OBJECT

public:
    bool finished = false;
    bool failed = false;

Q_SIGNALS:
    void done();
};

// Owns the outcome for as long as the work runs, however long the waiter waited.
QCoro::Task<> runAndReport(std::function<QCoro::Task<>()> work, std::shared_ptr<Outcome> outcome)
{
    try {
        co_await work();
    } catch (...) {
        outcome->failed = true;
    }
    // Set before the signal, since the waiter may resume during the emit.
    outcome->finished = true;
    Q_EMIT outcome->done();
}

} // namespace

QCoro::Task<bool> completesWithin(
    std::function<QCoro::Task<>()> work, std::chrono::milliseconds limit)
{
    auto outcome = std::make_shared<Outcome>();
    [[maybe_unused]] auto started = runAndReport(std::move(work), outcome);
    // Work that never suspended has already emitted done, so waiting now would last the whole
    // limit.
    if (!outcome->finished)
        co_await qCoro(outcome.get(), &Outcome::done, limit);
    co_return outcome->finished && !outcome->failed;
}

} // namespace parcelo

#include "boundedwait.moc"
