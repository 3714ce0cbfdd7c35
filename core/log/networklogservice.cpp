#include "core/log/networklogservice.h"

namespace parcelo {

NetworkLogService::NetworkLogService(const Clock &clock)
    : StateNotifier(std::make_shared<const std::vector<LogEntry>>())
    , m_clock(clock)
    , m_logger(QStringLiteral("Network"))
{
}

void NetworkLogService::addLog(const QString &text)
{
    const QString line = escapeControlsForLog(text);
    m_logger.info(line);

    const std::vector<LogEntry> &current = *state();
    // Copy only the lines that stay, so a full log never grows past its capacity.
    const std::size_t keep = std::min(current.size(), kNetworkLogCapacity - 1);
    auto next = std::make_shared<std::vector<LogEntry>>();
    next->reserve(keep + 1);
    next->insert(next->end(), current.end() - std::ptrdiff_t(keep), current.end());
    next->push_back(LogEntry {m_clock.wallTime().toLocalTime(), line});
    setState(std::move(next));
}

void NetworkLogService::clear()
{
    setState(std::make_shared<const std::vector<LogEntry>>());
}

} // namespace parcelo
