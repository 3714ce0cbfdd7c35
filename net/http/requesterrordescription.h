#pragma once

#include "net/http/peerhttpresult.h"

#include <QString>

namespace parcelo {

// A failed peer request in words. With an answer: "[status] message" or
// "[status/CODE] message", the message and code taken from the peer's error body (or its
// text). Without an answer: the failure's own text. The result may hold peer text: escape
// it before logging.
QString describeRequestError(const PeerHttpResult &result);

} // namespace parcelo
