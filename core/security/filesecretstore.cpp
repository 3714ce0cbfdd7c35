/*
 * Keeps one secret as UTF-8 text in a single file: reading strips surrounding whitespace, and
 * writing hands the whole text to the atomic file helper.
 */
#include "core/security/filesecretstore.h"

#include "core/persistence/atomicfile.h"
#include "core/persistence/persistenceerror.h"

#include <QFile>

namespace parcelo {

FileSecretStore::FileSecretStore(QString filePath)
    : m_path(std::move(filePath))
{
}

std::optional<QString> FileSecretStore::read() const
{
    QFile file(m_path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        throw PersistenceError(
            QStringLiteral("Cannot read %1: %2").arg(m_path, file.errorString()).toStdString());
    }
    const QString text = QString::fromUtf8(file.readAll()).trimmed();
    // A file holding nothing but whitespace counts as no stored secret, just like a missing file.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void FileSecretStore::write(const QString &secret)
{
    writeFileAtomically(m_path, secret.toUtf8());
}

} // namespace parcelo
