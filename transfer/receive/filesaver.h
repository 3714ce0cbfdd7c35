#pragma once

#include "net/server/httprequest.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace parcelo {

class TargetFolder;

// Small network chunks are gathered into writes of this size...
inline constexpr qint64 kWriteBatchBytes = 1024 * 1024;
// ...or written once this long has passed since the last write; progress is reported at
// most this often, too.
inline constexpr qint64 kWriteBatchIntervalMs = 250;

struct StreamOptions
{
    // True once the session stopped receiving: the write stops at the next block.
    std::function<bool()> canceled;
    // The bytes written so far; at most every kWriteBatchIntervalMs and at the end.
    std::function<void(qint64)> progress;
    // The size the sender declared. A body longer than that fails with SIZE_MISMATCH
    // before any byte past it is written.
    qint64 expectedSize = 0;
    // The temporary file's folder, held open: the file is made relative to it (by its
    // name). None: by its path.
    std::shared_ptr<TargetFolder> folder;
};

// The next block of the body, or nothing at its end.
QCoro::Task<std::optional<QByteArray>> nextBodyChunk(HttpRequestPtr request);

// Streams the request body into a new file at tempPath (which must not exist) and
// returns the bytes written. On any failure the file is closed and deleted and the
// failure passed on: UploadCanceledSignal, UploadException, FileSystemError or the
// body's own error.
QCoro::Task<qint64> streamToFile(QString tempPath, StreamOptions options, HttpRequestPtr request);

// Moves the finished temporary file to its target. Without overwrite an entry that
// appeared at the target meanwhile is never replaced (UploadException WRITE_FAILED
// "Destination already exists: ..."); with overwrite the old file is replaced in one
// atomic rename, so it exists under its name until the new one does.
void moveIntoPlace(const QString &targetPath, bool overwrite, const QString &tempPath);
// The same within a folder held open: both names are entries of folder, so the file stays
// in that folder whatever happened to the path that led there.
void moveIntoPlace(
    const TargetFolder &folder, const QString &targetName, bool overwrite, const QString &tempName);

// Deletes the file when it is there; true when nothing is left. Failures are logged as
// warningText on the named logger.
bool deleteFileQuietly(const QString &path, const QString &loggerName, const QString &warningText);

} // namespace parcelo
