#pragma once

#include "core/log/logger.h"
#include "core/util/errortext.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <utility>

namespace parcelo {

namespace detail {

template <typename T> QCoro::Task<> guardDetached(QCoro::Task<T> task, Logger logger, QString what)
{
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logger.warning(what, errorText(failure));
}

} // namespace detail

// The message of a detached task's failure when the caller names none.
inline QString detachedFailureText()
{
    return QStringLiteral("Background task failed");
}

// Starts work that nobody waits for: the one way this program starts a coroutine without
// awaiting it. Any exception it ends with is caught and logged as a warning on the given
// logger ("what", with the error's text as the detail) and goes no further; a result is
// dropped. The coroutine frame frees itself when the work ends.
//
//     runDetached(registry.announce(force, burst), m_logger);
//
// Nothing crosses the event loop this way, which an unawaited QCoro::Task would otherwise
// allow silently (its exception is kept in a frame nobody reads).
template <typename T>
void runDetached(QCoro::Task<T> task, Logger logger, QString what = detachedFailureText())
{
    [[maybe_unused]] auto started
        = detail::guardDetached(std::move(task), std::move(logger), std::move(what));
}

} // namespace parcelo
