/*
 * Renders an outgoing transfer as text, fields in declaration order, with the cancel token
 * described by its state instead of its address.
 */
#include "core/records/sendsessionstate.h"

#include "core/records/textform.h"

namespace parcelo {

QString toString(const SendSessionState &s)
{
    QString token = QStringLiteral("null");
    // A null pointer keeps the text "null". Otherwise the state is read once, giving
    // CancelToken(active) or CancelToken(cancelled) as of this moment.
    if (s.cancelToken) {
        token = QStringLiteral("CancelToken(%1)")
                    .arg(s.cancelToken->isCancelled() ? QStringLiteral("cancelled")
                                                      : QStringLiteral("active"));
    }
    return RecordText(QStringLiteral("SendSessionState"))
        .field(u"sessionId", s.sessionId)
        .field(u"remoteSessionId", s.remoteSessionId)
        .field(u"status", s.status)
        .field(u"target", s.target)
        .field(u"files", s.files)
        .field(u"startTime", s.startTime)
        .field(u"endTime", s.endTime)
        .raw(u"cancelToken", token)
        .field(u"errorMessage", s.errorMessage)
        .done();
}

} // namespace parcelo
