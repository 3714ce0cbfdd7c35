#include "core/util/ids.h"

#include <QUuid>
#include <uuid/uuid.h>

namespace parcelo {

QString newRandomId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString newTimeBasedId()
{
    uuid_t raw;
    uuid_generate_time(raw);
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char *>(raw), sizeof(raw)))
        .toString(QUuid::Id128);
}

} // namespace parcelo
