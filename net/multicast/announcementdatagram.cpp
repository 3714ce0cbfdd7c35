/*
 * Writes and reads announcements of the form version|fingerprint|last, where the last field is a
 * port or the word "exit". parse() throws only for invalid UTF-8; other unusable input is reported
 * through the result's kind.
 */
#include "net/multicast/announcementdatagram.h"

#include "core/records/registerdto.h"

#include <QStringDecoder>
#include <QStringList>
#include <stdexcept>

namespace parcelo {

namespace {

constexpr char16_t kSeparator = u'|';
constexpr int kMinFields = 3;
constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;

QByteArray join(const QString &fingerprint, const QString &last)
{
    return (QStringView(kProtocolVersion) + kSeparator + fingerprint + kSeparator + last).toUtf8();
}

} // namespace

QByteArray AnnouncementDatagram::build(const QString &fingerprint, int port)
{
    return join(fingerprint, QString::number(port));
}

QByteArray AnnouncementDatagram::buildExit(const QString &fingerprint)
{
    return join(fingerprint, QStringLiteral("exit"));
}

AnnouncementDatagram AnnouncementDatagram::parse(const QByteArray &datagram)
{
    // Strict: an initial byte-order mark stays a character, invalid bytes are an error.
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(datagram);
    if (decoder.hasError())
        throw std::runtime_error("Datagram is not valid UTF-8");

    AnnouncementDatagram result;
    const QStringList fields = text.split(kSeparator);
    // Empty fields count and fields after the third are ignored. A leading byte-order mark fails
    // the F test. Such input returns the result with its default kind.
    if (fields.size() < kMinFields || !fields[0].startsWith(u'F'))
        return result;
    result.fingerprint = fields[1];
    result.portField = fields[2];
    if (result.portField == u"exit") {
        result.kind = Kind::Exit;
        return result;
    }
    bool ok = false;
    const int port = result.portField.toInt(&ok);
    // The raw text stays in portField even when refused: "70000", "0" and "abc" all give
    // InvalidPort, while "65535" is still an Endpoint.
    if (ok && port >= kMinPort && port <= kMaxPort) {
        result.kind = Kind::Endpoint;
        result.port = port;
    } else {
        result.kind = Kind::InvalidPort;
    }
    return result;
}

} // namespace parcelo
