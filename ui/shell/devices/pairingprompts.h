#pragma once

#include "core/records/favoritedevice.h"

#include <QCoro/QCoroTask>

namespace parcelo {

class UiContext;

// The full-screen pairing request page for a candidate; completes when the page has
// closed, after it answered the pairing service (approve, or decline by any other way out).
// Until the page exists the request is declined.
QCoro::Task<> showPairingRequestPage(UiContext &ui, FavoriteDevice candidate);

} // namespace parcelo
