#pragma once

#include "core/log/logger.h"

#include <QCoro/QCoroTask>

namespace parcelo {

// Starts work nobody waits for; a failure is logged on the logger and goes no further.
void runDetached(QCoro::Task<> task, Logger logger);

} // namespace parcelo
