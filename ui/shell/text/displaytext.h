#pragma once

#include <QString>

namespace parcelo {

// The size text of every screen: "512 B", "2 KB", "1.5 MB", "5.0 GB" (binary units, the same
// in every language; KB without decimals, MB and GB with one, halves rounded away from zero).
QString formatSizeForDisplay(qint64 bytes);

// A label of at most 32 UTF-16 code units as it is; a longer one cut to its first 29 and
// "..." appended.
QString ellipsizeLabel(const QString &text);

} // namespace parcelo
