#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace parcelo {

// One HTTP answer of the peer server. The connection adds content-length and the
// connection header when it writes it.
struct HttpResponse
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static HttpResponse text(int status, const QByteArray &body);
    static HttpResponse json(int status, const QByteArray &body);

    // Status line and header block, ending with the empty line. Body bytes are left out
    // (HEAD answers and the head of every other answer).
    QByteArray serializeHead(bool closeConnection) const;
};

// "Not Found" for 404 and so on; an empty text for codes without a standard phrase.
QByteArray reasonPhrase(int status);

} // namespace parcelo
