#pragma once

#include <QString>
#include <chrono>
#include <memory>

namespace parcelo {

// An exclusive lock on one file (flock), held as long as the object lives. The kernel drops
// it when the holder ends in any way (a crash or kill -9 included), so a dead holder never
// blocks the next start, and a reused process id cannot make a dead lock look alive. The
// file itself stays; it holds the holder's process id for messages only.
class StoreLock
{
public:
    // Takes the lock at path, trying again until timeout while another process holds it
    // (0: one try). Nothing when it is still held then. Throws PersistenceError with the
    // system's reason when the file cannot be opened or made.
    static std::unique_ptr<StoreLock> take(const QString &path, std::chrono::milliseconds timeout);

    // The process id that the current holder wrote into the file; 0 when unknown.
    static qint64 holderOf(const QString &path);

    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    const QString &path() const { return m_path; }

private:
    StoreLock(QString path, int fd);

    QString m_path;
    int m_fd;
};

} // namespace parcelo
