/*
 * Replaces a file whole through QSaveFile and makes folders for the user alone. The QByteArray
 * overload passes its data as a single piece to the overload with a producer, which does the work:
 * open, narrow the permissions, let produce write, commit. A failure before the commit cancels the
 * temporary file, so the old file stays.
 */
#include "core/persistence/atomicfile.h"

#include "core/persistence/persistenceerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>

namespace parcelo {

namespace {
constexpr mode_t kOwnerOnlyFile = 0600;
} // namespace

void writeFileAtomically(const QString &path, const QByteArray &data)
{
    writeFileAtomically(path, [&](const AtomicFileWriter &write) {
        write(std::string_view(data.constData(), std::size_t(data.size())));
    });
}

void writeFileAtomically(
    const QString &path, const std::function<void(const AtomicFileWriter &)> &produce)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw PersistenceError(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
    }
    // Restrict the temporary file before the first byte lands in it: it holds settings
    // and, for the secret store, the private key.
    if (::fchmod(file.handle(), kOwnerOnlyFile) != 0) {
        file.cancelWriting();
        throw PersistenceError(
            QStringLiteral("Cannot restrict the permissions of %1").arg(path).toStdString());
    }
    // The first short write turns this false and later pieces are skipped, while produce runs on
    // to its end; the failure is raised after it.
    bool written = true;
    try {
        produce([&](std::string_view piece) {
            if (written && !piece.empty())
                written = file.write(piece.data(), qint64(piece.size())) == qint64(piece.size());
        });
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!written || !file.commit()) {
        // Read before cancelWriting(), which puts its own error text in place of the cause.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw PersistenceError(
            QStringLiteral("Cannot write %1: %2").arg(path, reason).toStdString());
    }
}

void ensurePrivateFolder(const QString &path)
{
    // An existing folder keeps the permissions it has.
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path)) {
        throw PersistenceError(
            QStringLiteral("Cannot create the folder %1").arg(path).toStdString());
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace parcelo
