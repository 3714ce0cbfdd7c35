#include "core/log/networklogservice.h"

#include <limits>

namespace parcelo {

namespace {

// time as the local date and time. The local offset is looked up once a second: every
// conversion to local time looks at the system's time zone again, and a busy transfer logs
// several lines per file. Offsets change on whole seconds, so the offset of a second holds
// for all of it.
QDateTime localTimeOf(const QDateTime &time)
{
    thread_local qint64 offsetSecond = std::numeric_limits<qint64>::min();
    thread_local int offsetFromUtc = 0;
    const qint64 epochMs = time.toMSecsSinceEpoch();
    const qint64 second = epochMs >= 0 ? epochMs / 1000 : (epochMs - 999) / 1000;
    if (second != offsetSecond) {
        offsetSecond = second;
        offsetFromUtc = time.toLocalTime().offsetFromUtc();
    }
    return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::OffsetFromUTC, offsetFromUtc);
}

} // namespace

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
    next->append(LogEntry {localTimeOf(m_clock.wallTime()), line}, kNetworkLogCapacity);
    setState(std::move(next));
}

void NetworkLogService::clear()
{
    setState(std::make_shared<const LogLines>());
}

} // namespace parcelo
