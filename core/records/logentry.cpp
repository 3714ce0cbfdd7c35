/*
 * Renders a LogEntry as text through RecordText, with the timestamp before the logged line.
 */
#include "core/records/logentry.h"

#include "core/records/textform.h"

namespace parcelo {

QString toString(const LogEntry &entry)
{
    return RecordText(QStringLiteral("LogEntry"))
        .field(u"timestamp", entry.timestamp)
        .field(u"log", entry.log)
        .done();
}

} // namespace parcelo
