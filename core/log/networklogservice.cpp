#include "core/log/networklogservice.h"

namespace parcelo {

NetworkLogService::NetworkLogService(const Clock &clock)
    : StateNotifier(std::make_shared<const LogLines>())
    , m_clock(clock)
    , m_logger(QStringLiteral("Network"))
{
}

void NetworkLogService::addLog(const QString &text)
{
    const QString line = escapeControlsForLog(text);
    m_logger.info(line);

    auto next = std::make_shared<LogLines>(*state());
    next->append(LogEntry {m_clock.wallTime().toLocalTime(), line}, kNetworkLogCapacity);
    setState(std::move(next));
}

void NetworkLogService::clear()
{
    setState(std::make_shared<const LogLines>());
}

} // namespace parcelo
