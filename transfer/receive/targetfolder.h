#pragma once

#include <QString>
#include <memory>

namespace parcelo {

// A folder below the receive folder, held open while an upload is written into it. It is
// reached one part at a time from the receive folder without following any symbolic link,
// and the temporary file is made and renamed relative to it, so swapping a folder for a
// link during an upload cannot make the file land outside the receive folder.
class TargetFolder
{
public:
    // Opens folder, which must lie inside root (missing parts are created). Throws
    // FileSystemError when a part is a link or no folder.
    static std::shared_ptr<TargetFolder> open(const QString &root, const QString &folder);
    ~TargetFolder();
    TargetFolder(const TargetFolder &) = delete;
    TargetFolder &operator=(const TargetFolder &) = delete;

    int descriptor() const { return m_fd; }
    const QString &path() const { return m_path; }

    // A new file for writing (never an existing entry, never through a link); the
    // descriptor, or throws FileSystemError.
    int createFile(const QString &name) const;
    // Deletes the entry when it is there; true when nothing is left.
    bool remove(const QString &name) const;

private:
    TargetFolder(int fd, QString path);

    int m_fd;
    QString m_path;
};

} // namespace parcelo
