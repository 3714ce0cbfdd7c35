#pragma once

#include <QByteArray>
#include <QString>

namespace parcelo {

// Valid announcements are at most 50 bytes; longer ones are read and dropped unparsed.
// The margin leaves room for later versions that add fields.
inline constexpr qsizetype kMaxAnnouncementDatagram = 512;

// "F10|<fingerprint>|<port>" or "F10|<fingerprint>|exit", UTF-8, no terminator.
struct AnnouncementDatagram
{
    enum class Kind {
        Ignored, // fewer than three fields, or a version not starting with "F"
        Exit, // the sender leaves
        Endpoint, // the sender serves HTTPS on port
        InvalidPort, // the third field is neither "exit" nor a port in 1..65535
    };

    Kind kind = Kind::Ignored;
    QString fingerprint; // field 2, as sent
    QString portField; // field 3, as sent
    int port = 0; // for Endpoint

    static QByteArray build(const QString &fingerprint, int port);
    static QByteArray buildExit(const QString &fingerprint);
    // Throws std::runtime_error when the bytes are not strict UTF-8.
    static AnnouncementDatagram parse(const QByteArray &datagram);
};

} // namespace parcelo
