#pragma once

#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace parcelo {

class ReceiveFolders;
class TargetFolder;

// Longest name of one directory entry on the file systems we write to, in bytes.
inline constexpr int kMaxFileNameBytes = 255;
// Numbered candidates tried for one name before giving up.
inline constexpr int kMaxNameAttempts = 10000;

// An offered name ("a/b.txt", "a\\b.txt") as a relative path that can only lead below
// the receive folder: no empty, "." or ".." parts; ':' '/' and control characters become
// '_'; each part is cut to kMaxFileNameBytes (keeping a short extension); "file" when
// nothing is left.
QString sanitizeRelativePath(const QString &name);

// "IMG.JPG", 2 -> "IMG-2.jpg"; "photo-3.jpg", 2 -> "photo-2.jpg".
QString numberedFileName(const QString &name, int n);

// The hidden temporary file an upload streams into, next to its target:
// ".<name>.<sessionId>.<random id>.uploading", with <name> cut so that the whole name
// stays within kMaxFileNameBytes. A new random id on every call.
QString tempUploadPath(const QString &targetPath, const QString &sessionId);

// The start every temporary name of this target name and session begins with.
QString tempUploadPrefix(const QString &targetFileName, const QString &sessionId);
inline constexpr char kTempUploadSuffix[] = ".uploading";

// The final path for a desired name, and its folder held open: its folders are made below
// the receive folder (never through a link), and the first candidate (the name, then
// numbered 2..10000) that is not reserved, not named like a temporary upload and not taken
// by any existing entry wins; with overwrite the un-numbered name is taken as it is (unless it
// is named like a temporary upload). Throws FileSystemError when no name is free or a folder
// on the way is a link or no folder.
struct AvailablePath
{
    QString path;
    std::shared_ptr<TargetFolder> folder;
};
AvailablePath findAvailablePath(const QString &desiredName, bool overwrite, ReceiveFolders &folders,
    const QSet<QString> &reservedPaths);
// The same below destinationDirectory, for one name.
QString findAvailablePath(const QString &desiredName, bool overwrite,
    const QString &destinationDirectory, const QSet<QString> &reservedPaths);

// directory + "/" + relative when the result stays inside directory (after resolving
// symbolic links of the existing part), else nothing.
std::optional<QString> pathUnderDirectory(const QString &directory, const QString &relative);

// True when any directory entry (a file, a folder, a link, even a dangling one) is there.
bool entryExists(const QString &path);

// Cuts UTF-8 text to at most maxBytes bytes without splitting a character.
QString truncateUtf8(const QString &text, int maxBytes);

} // namespace parcelo
