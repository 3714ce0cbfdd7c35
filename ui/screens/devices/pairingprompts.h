#pragma once

#include "core/records/favoritedevice.h"

#include <QCoro/QCoroTask>

namespace parcelo {

class UiContext;

// The full-screen pairing request page for a candidate; completes when the page has
// closed, after it answered the pairing service: Approve stores the candidate and answers
// yes, Decline and every other way out answer no (only the first answer counts). When the
// page cannot be shown the request is declined at once.
QCoro::Task<> showPairingRequestPage(UiContext &ui, FavoriteDevice candidate);

} // namespace parcelo
