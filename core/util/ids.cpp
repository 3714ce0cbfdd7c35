/*
 * Produces UUIDs as 32 hex digits by three routes: Qt's generator for one random id, a single
 * buffer of system random bytes for a batch, and libuuid for a time-based id.
 */
#include "core/util/ids.h"

#include <QByteArray>
#include <QUuid>
#include <cerrno>
#include <sys/random.h>
#include <uuid/uuid.h>

namespace parcelo {

QString newRandomId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QStringList newRandomIds(qsizetype count)
{
    constexpr qsizetype kIdBytes = 16;
    QByteArray random(count * kIdBytes, Qt::Uninitialized);
    // getrandom may fill just part of a large request or be interrupted by a signal, so the loop
    // resumes at filled.
    for (qsizetype filled = 0; filled < random.size();) {
        const ssize_t got = ::getrandom(random.data() + filled, size_t(random.size() - filled), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // No system source this way: one id at a time, as newRandomId does.
            QStringList ids;
            ids.reserve(count);
            for (qsizetype i = 0; i < count; ++i)
                ids.append(newRandomId());
            return ids;
        }
        filled += got;
    }
    QStringList ids;
    ids.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        char *id = random.data() + i * kIdBytes;
        // Overwrites only the high bits: 0xb7 becomes 0x47 here, and 0xe5 becomes 0xa5 on the next
        // line.
        id[6] = char((id[6] & 0x0f) | 0x40); // version 4
        id[8] = char((id[8] & 0x3f) | 0x80); // RFC 4122 variant
        ids.append(QString::fromLatin1(QByteArray::fromRawData(id, kIdBytes).toHex()));
    }
    return ids;
}

QString newTimeBasedId()
{
    uuid_t raw;
    uuid_generate_time(raw);
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char *>(raw), sizeof(raw)))
        .toString(QUuid::Id128);
}

} // namespace parcelo
