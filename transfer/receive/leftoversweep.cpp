/*
 * Walks a folder tree depth first, unlinking files whose names match the temporary pattern. Each
 * level looks entries up relative to its own open descriptor, so renaming a parent meanwhile does
 * not misdirect it.
 */
#include "transfer/receive/leftoversweep.h"

#include <QFile>
#include <QRegularExpression>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parcelo {

namespace {

// Deeper trees than any offered path makes are left alone.
constexpr int kMaxSweepDepth = 64;

int sweepFolder(int fd, int depth)
{
    DIR *listing = ::fdopendir(fd); // owns fd from here
    if (!listing) {
        ::close(fd);
        return 0;
    }
    int deleted = 0;
    while (const dirent *entry = ::readdir(listing)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        struct stat info
        {
        };
        // A symbolic link is reported as itself, so it matches neither branch below.
        if (::fstatat(::dirfd(listing), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // The root is depth 0: folders at depth 64 are still read, but not their subfolders.
        if (S_ISDIR(info.st_mode) && depth < kMaxSweepDepth) {
            // O_NOFOLLOW makes this fail if the folder became a link since the check above.
            const int child
                = ::openat(::dirfd(listing), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                deleted += sweepFolder(child, depth + 1);
        } else if (S_ISREG(info.st_mode) && isTempUploadName(QFile::decodeName(name))
            && ::unlinkat(::dirfd(listing), name, 0) == 0) {
            ++deleted;
        }
    }
    ::closedir(listing);
    return deleted;
}

} // namespace

bool isTempUploadName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+\\.[0-9a-f]{32}\\.[0-9a-f]{32}\\.uploading$"));
    return pattern.match(name).hasMatch();
}

int sweepLeftoverUploads(const QString &root)
{
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A root that cannot be opened gives 0, like one with nothing to delete.
    return fd < 0 ? 0 : sweepFolder(fd, 0);
}

} // namespace parcelo
