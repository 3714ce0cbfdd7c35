#include "transfer/receive/receivepaths.h"

#include "core/util/ids.h"
#include "transfer/receive/filesystemerror.h"
#include "transfer/receive/leftoversweep.h"
#include "transfer/receive/targetfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>

namespace parcelo {

namespace {

// An extension longer than this is not worth keeping when a name must be cut.
constexpr int kMaxKeptExtensionBytes = 32;

int utf8Length(const QString &text)
{
    return int(text.toUtf8().size());
}

// Cuts a file name to maxBytes, keeping a short extension.
QString fitFileName(const QString &name, int maxBytes)
{
    if (utf8Length(name) <= maxBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0) {
        const QString extension = name.mid(dot);
        const int extensionBytes = utf8Length(extension);
        if (extensionBytes <= kMaxKeptExtensionBytes && extensionBytes < maxBytes)
            return truncateUtf8(name.left(dot), maxBytes - extensionBytes) + extension;
    }
    return truncateUtf8(name, maxBytes);
}

QString sanitizePart(const QString &part)
{
    QString out;
    out.reserve(part.size());
    for (const QChar c : part)
        out.append(c == u':' || c == u'/' || c.unicode() < 0x20 ? QChar(u'_') : c);
    return fitFileName(out, kMaxFileNameBytes);
}

} // namespace

QString truncateUtf8(const QString &text, int maxBytes)
{
    QString out;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int charBytes = utf8Length(text.mid(i, step));
        if (bytes + charBytes > maxBytes)
            break;
        out += text.mid(i, step);
        bytes += charBytes;
        i += step;
    }
    return out;
}

QString sanitizeRelativePath(const QString &name)
{
    QString unified = name;
    unified.replace(u'\\', u'/');
    QStringList parts;
    if (unified.startsWith(u'/'))
        parts.append(QStringLiteral("/"));
    for (const QString &part : unified.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QStringLiteral(".") || part == QStringLiteral(".."))
            continue;
        parts.append(part);
    }
    QStringList clean;
    for (const QString &part : parts)
        clean.append(sanitizePart(part));
    return clean.isEmpty() ? QStringLiteral("file") : clean.join(u'/');
}

QString numberedFileName(const QString &name, int n)
{
    QString base = name;
    QString extension;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) {
        base = name.left(dot);
        extension = name.mid(dot + 1).toLower();
    }
    static const QRegularExpression numbered(QStringLiteral("^(.*)(?:-(\\d+))$"));
    const QRegularExpressionMatch match = numbered.match(base);
    if (match.hasMatch())
        base = match.captured(1);
    const QString suffix
        = u'-' + QString::number(n) + (extension.isEmpty() ? QString() : u'.' + extension);
    // A long name must leave room for its number.
    return truncateUtf8(base, kMaxFileNameBytes - utf8Length(suffix)) + suffix;
}

QString tempUploadPrefix(const QString &targetFileName, const QString &sessionId)
{
    // "." + name + "." + session + "." + 32 hex digits + ".uploading" within the limit.
    const int fixed = 1 + 1 + utf8Length(sessionId) + 1 + 32 + int(sizeof(kTempUploadSuffix) - 1);
    return u'.' + truncateUtf8(targetFileName, std::max(0, kMaxFileNameBytes - fixed)) + u'.'
        + sessionId + u'.';
}

QString tempUploadPath(const QString &targetPath, const QString &sessionId)
{
    const QFileInfo target(targetPath);
    return target.path() + u'/' + tempUploadPrefix(target.fileName(), sessionId) + newRandomId()
        + QString::fromLatin1(kTempUploadSuffix);
}

bool entryExists(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

std::optional<QString> pathUnderDirectory(const QString &directory, const QString &relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return std::nullopt;
    const QString root = QDir::cleanPath(directory);
    const QString joined = QDir::cleanPath(root + u'/' + relative);
    if (!joined.startsWith(root + u'/'))
        return std::nullopt;
    // A symbolic link inside the folder must not lead out of it either: resolve the
    // deepest part that exists.
    QString existing = QFileInfo(joined).absolutePath();
    while (!existing.isEmpty() && existing != root && !QFileInfo::exists(existing))
        existing = QFileInfo(existing).absolutePath();
    // Directly in the folder (most received files): nothing between the folder and the
    // name can lead elsewhere, and the Inbox asks this for every row it shows.
    if (existing == root)
        return joined;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (!canonicalRoot.isEmpty() && !canonical.isEmpty() && canonical != canonicalRoot
        && !canonical.startsWith(canonicalRoot + u'/'))
        return std::nullopt;
    return joined;
}

AvailablePath findAvailablePath(const QString &desiredName, bool overwrite, ReceiveFolders &folders,
    const QSet<QString> &reservedPaths)
{
    QStringList parts = sanitizeRelativePath(desiredName).split(u'/');
    const QString fileName = parts.takeLast();
    // Reached from the held receive folder without following links: the folder cannot
    // lead out of it, whatever was made meanwhile.
    const std::shared_ptr<TargetFolder> folder = folders.open(parts.join(u'/'));

    for (int n = 1; n <= kMaxNameAttempts; ++n) {
        const QString name = n == 1 ? fileName : numberedFileName(fileName, n);
        const QString candidate = folder->path() + u'/' + name;
        // A name of our own temporary files belongs to the start-up sweep, which would
        // delete the received file: such a name is skipped like a reserved one.
        if (reservedPaths.contains(candidate) || isTempUploadName(name))
            continue;
        if ((overwrite && n == 1) || !folder->hasEntry(name))
            return AvailablePath {candidate, folder};
    }
    throw FileSystemError(
        QStringLiteral("Could not find an available file name after 10000 attempts"),
        folder->path() + u'/' + fileName);
}

QString findAvailablePath(const QString &desiredName, bool overwrite,
    const QString &destinationDirectory, const QSet<QString> &reservedPaths)
{
    ReceiveFolders folders(destinationDirectory);
    return findAvailablePath(desiredName, overwrite, folders, reservedPaths).path;
}

} // namespace parcelo
