#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>

namespace parcelo {

// Bodies and stored entries are a few levels deep; anything deeper is not ours and is
// refused before the parser builds it.
inline constexpr int kMaxJsonNestingDepth = 64;

// Parses UTF-8 JSON text from outside (peer bodies, stored preferences). Malformed
// text, bytes that are not UTF-8, numbers out of range and nesting deeper than
// maxDepth raise a JsonDecodeError naming `what` (the record being read).
Json parseJson(const QByteArray &bytes, const QString &what, int maxDepth = kMaxJsonNestingDepth);

// One member of a top-level object whose value, when it is an object, is not built: each
// of its entries goes to onEntry as soon as it is whole, and is dropped after. onStart comes
// first, again for a repeated key (whose entries replace the earlier ones'). For bodies
// whose size is in one member (a file list), so that no tree of all of them is ever held.
struct JsonStreamedMember
{
    std::string key;
    std::function<void()> onStart;
    // The key and the value may be taken over.
    std::function<void(std::string &key, Json &value)> onEntry;
};

// parseJson, except that the streamed member (when not null) keeps only an empty object
// in the value returned. Exceptions from its functions pass on.
Json parseJsonStreaming(const QByteArray &bytes, const QString &what,
    const JsonStreamedMember *streamed, int maxDepth = kMaxJsonNestingDepth);

// Compact UTF-8 text, keys in the object's order.
QByteArray encodeJson(const Json &value);

} // namespace parcelo
