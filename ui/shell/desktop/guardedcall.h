#pragma once

#include "core/log/logger.h"
#include "core/util/errortext.h"

#include <QString>
#include <exception>

namespace parcelo {

// Runs one native window call whose failure must not stop the steps after it (a quit or a
// close goes on); a failure is logged under text. True when the call returned normally.
template <typename F> bool guardedCall(const Logger &logger, const QString &text, F &&call)
{
    try {
        call();
        return true;
    } catch (...) {
        logger.warning(text, errorText(std::current_exception()));
        return false;
    }
}

} // namespace parcelo
