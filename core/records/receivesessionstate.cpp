/*
 * Renders an incoming transfer as text, fields in declaration order. Unset times appear as null,
 * and the sender and files go through the text forms of their own types.
 */
#include "core/records/receivesessionstate.h"

#include "core/records/textform.h"

namespace parcelo {

QString toString(const ReceiveSessionState &s)
{
    return RecordText(QStringLiteral("ReceiveSessionState"))
        .field(u"sessionId", s.sessionId)
        .field(u"status", s.status)
        .field(u"sender", s.sender)
        .field(u"files", s.files)
        .field(u"startTime", s.startTime)
        .field(u"endTime", s.endTime)
        .field(u"destinationDirectory", s.destinationDirectory)
        .field(u"overwriteFiles", s.overwriteFiles)
        .done();
}

} // namespace parcelo
