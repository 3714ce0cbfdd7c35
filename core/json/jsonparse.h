#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QString>

namespace parcelo {

// Bodies and stored entries are a few levels deep; anything deeper is not ours and is
// refused before the parser builds it.
inline constexpr int kMaxJsonNestingDepth = 64;

// Parses UTF-8 JSON text from outside (peer bodies, stored preferences). Malformed
// text, bytes that are not UTF-8, numbers out of range and nesting deeper than
// maxDepth raise a JsonDecodeError naming `what` (the record being read).
Json parseJson(const QByteArray &bytes, const QString &what, int maxDepth = kMaxJsonNestingDepth);

// Compact UTF-8 text, keys in the object's order.
QByteArray encodeJson(const Json &value);

} // namespace parcelo
