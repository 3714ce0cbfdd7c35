#pragma once

#include <QString>
#include <QStringList>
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
    // The receive folder itself (made when missing); it may be a link the user made.
    static std::shared_ptr<TargetFolder> openRoot(const QString &root);
    ~TargetFolder();
    TargetFolder(const TargetFolder &) = delete;
    TargetFolder &operator=(const TargetFolder &) = delete;

    int descriptor() const { return m_fd; }
    const QString &path() const { return m_path; }

    // The folder reached from this one through parts (missing ones are created), never
    // through a link. Throws FileSystemError.
    std::shared_ptr<TargetFolder> openBelow(const QStringList &parts) const;
    // The folder was deleted since it was opened (nothing can be made in it any more).
    bool isGone() const;
    // Any entry (a file, a folder, a link, even a dangling one) of that name is here.
    bool hasEntry(const QString &name) const;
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

// The receive folder of one session, resolved and opened once and held for the session;
// every target folder is reached from it. A receive folder deleted meanwhile is made and
// opened again.
class ReceiveFolders
{
public:
    explicit ReceiveFolders(const QString &root);

    const QString &root() const { return m_root; }
    // The folder relativeFolder ("" for the receive folder itself, else parts joined by
    // "/") below the receive folder, made when missing. Throws FileSystemError.
    std::shared_ptr<TargetFolder> open(const QString &relativeFolder);

private:
    std::shared_ptr<TargetFolder> heldRoot();

    QString m_root;
    std::shared_ptr<TargetFolder> m_held;
};

} // namespace parcelo
