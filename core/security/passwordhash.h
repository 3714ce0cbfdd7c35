#pragma once

#include <QString>

namespace parcelo {

// Lower-case hex SHA-1 of the UTF-8 text: what a sender sends and a receiver compares
// for the receive password or PIN.
QString hashPassword(const QString &text);

} // namespace parcelo
