#pragma once

#include "core/security/secretstore.h"

namespace parcelo {

// The secret as a file readable by its owner only (0600), replaced atomically.
class FileSecretStore : public SecretStore
{
public:
    explicit FileSecretStore(QString filePath);

    const QString &filePath() const { return m_path; }

    std::optional<QString> read() const override;
    void write(const QString &secret) override;

private:
    QString m_path;
};

} // namespace parcelo
