/*
 * Computes an unsalted digest, so sender and receiver get the same result from the same text.
 */
#include "core/security/passwordhash.h"

#include <QCryptographicHash>

namespace parcelo {

QString hashPassword(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace parcelo
