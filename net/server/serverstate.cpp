/*
 * Renders a ServerState as one text record, for which the server and the answer channel are
 * reduced to a type name and an address.
 */
#include "net/server/serverstate.h"

#include "core/records/textform.h"
#include "net/server/httpsserver.h"

namespace parcelo {

namespace {

// Gives live objects distinct texts, in line with their comparison by identity. Address 255 with
// kind "HttpsServer" gives "HttpsServer@0xff"; a null handle gives "null".
QString handleText(const void *handle, const char *kind)
{
    if (!handle)
        return QStringLiteral("null");
    return QString::fromLatin1(kind) + QStringLiteral("@0x")
        + QString::number(quintptr(handle), 16);
}

} // namespace

QString toString(const ServerState &s)
{
    return RecordText(QStringLiteral("ServerState"))
        .field(u"httpServer", handleText(s.httpServer.get(), "HttpsServer"))
        .field(u"alias", s.alias)
        .field(u"port", s.port)
        .field(u"session", s.session)
        .field(u"pairFingerprint", s.pairFingerprint)
        .field(
            u"pairResponseHandler", handleText(s.pairResponseHandler.get(), "PairResponseChannel"))
        .done();
}

} // namespace parcelo
