#pragma once

#include <QDateTime>
#include <QString>

namespace parcelo {

// One line of the network log.
struct LogEntry
{
    QDateTime timestamp; // local time at which the line was added
    QString log;

    bool operator==(const LogEntry &) const = default;
};

QString toString(const LogEntry &entry);

} // namespace parcelo
