#pragma once

#include <QString>
#include <QStringList>

namespace parcelo {

// A random (version 4) UUID as 32 lower-case hex digits without dashes: session ids,
// file ids, upload tokens and history entries.
QString newRandomId();
// count such ids at once: the session of a pre-upload needs one token per file, and the
// system's random bytes come far cheaper in one request than in one per id.
QStringList newRandomIds(qsizetype count);

// A time-based (version 1) UUID as 32 lower-case hex digits without dashes: the ids of
// paired devices, which peers quote as pairId.
QString newTimeBasedId();

} // namespace parcelo
