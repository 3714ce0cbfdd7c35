#include "ui/screens/inbox/inboxrules.h"

#include "transfer/receive/filesystemerror.h"
#include "transfer/receive/receivepaths.h"
#include "transfer/selection/crossfileconverters.h"
#include "ui/shell/format/displaytext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace parcelo {

namespace {

// The locale's short date with the year written out and single-digit days and months, the
// form of the "yMd" skeleton ("12/14/2026", "14.12.2026", "2026/12/14").
QString yearMonthDayFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    format.replace(QStringLiteral("dd"), QStringLiteral("d"));
    format.replace(QStringLiteral("MM"), QStringLiteral("M"));
    return format;
}

} // namespace

QString inboxEntrySubtitle(
    const HistoryEntry &entry, const std::optional<QString> &senderName, const QLocale &locale)
{
    const QDateTime local = entry.timestamp.toLocalTime();
    const QString when = locale.toString(local.date(), yearMonthDayFormat(locale)) + u' '
        + locale.toString(local.time(), QLocale::ShortFormat);
    const QString rest = formatSizeForDisplay(entry.fileSize) + QStringLiteral(" • ") + when;
    if (senderName)
        return *senderName + QStringLiteral(" • ") + rest;
    return rest;
}

QList<InboxSender> inboxSenders(const QList<HistoryEntry> &history,
    const QList<FavoriteDevice> &paired, const QString &thisDeviceLabel, DeviceType ownType)
{
    QHash<QString, const FavoriteDevice *> pairedByFingerprint;
    for (const FavoriteDevice &device : paired)
        pairedByFingerprint.insert(device.fingerprint, &device);

    QList<InboxSender> senders;
    QHash<QString, qsizetype> index; // fingerprint -> position in senders
    QHash<QString, int> unread;
    int unreadWithoutSender = 0;
    bool withoutSender = false;
    for (const HistoryEntry &entry : history) {
        if (!entry.fingerprint) {
            withoutSender = true;
            if (entry.unread)
                ++unreadWithoutSender;
            continue;
        }
        const QString &fp = *entry.fingerprint;
        if (entry.unread)
            ++unread[fp];
        if (index.contains(fp))
            continue;
        InboxSender sender;
        sender.fingerprint = fp;
        if (const FavoriteDevice *device = pairedByFingerprint.value(fp)) {
            sender.alias = device->editedAlias.value_or(device->alias);
            sender.deviceType = device->deviceType;
        } else {
            sender.alias = entry.alias.value_or(QStringLiteral("Unknown"));
        }
        index.insert(fp, senders.size());
        senders.append(sender);
    }
    for (InboxSender &sender : senders)
        sender.unreadCount = unread.value(*sender.fingerprint);

    // Paired senders first, in the paired list's order; the others keep theirs.
    qsizetype slot = 0;
    for (const FavoriteDevice &device : paired) {
        qsizetype at = -1;
        for (qsizetype i = slot; i < senders.size(); ++i) {
            if (senders.at(i).fingerprint == device.fingerprint) {
                at = i;
                break;
            }
        }
        if (at < 0)
            continue;
        if (at > slot)
            senders.move(at, slot);
        ++slot;
    }
    if (withoutSender)
        senders.append(InboxSender {std::nullopt, thisDeviceLabel, ownType, unreadWithoutSender});
    return senders;
}

SenderChoice resolveSender(const QList<InboxSender> &senders, int rememberedIndex,
    const std::optional<QString> &rememberedFingerprint)
{
    SenderChoice choice;
    choice.selected = rememberedIndex;
    if (rememberedIndex >= 0) {
        choice.selected = -1;
        for (qsizetype i = 0; i < senders.size(); ++i) {
            if (senders.at(i).fingerprint == rememberedFingerprint) {
                choice.selected = int(i);
                break;
            }
        }
    }
    if (senders.size() == 1 && choice.selected == -1) {
        choice.selected = 0;
        choice.forget = true;
    } else if (choice.selected < 0 || choice.selected >= senders.size()) {
        choice.selected = -1;
        choice.forget = true;
    }
    return choice;
}

bool entryMatchesSender(
    const HistoryEntry &entry, const QList<InboxSender> &senders, int selectedSender)
{
    if (senders.size() < 2 || selectedSender < 0 || selectedSender >= senders.size())
        return true;
    return entry.fingerprint == senders.at(selectedSender).fingerprint;
}

int inboxGridColumns(qreal pageWidth)
{
    const qreal available = pageWidth - 20;
    return std::max(2, int(std::floor((available + 111) / 220)));
}

bool opensAsProgram(const QString &path)
{
    const QString lower = QFileInfo(path).fileName().toLower();
    if (lower.endsWith(QStringLiteral(".desktop")) || lower.endsWith(QStringLiteral(".appimage")))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head.startsWith("#!")
        || head
        == QByteArray("\x7f"
                      "ELF",
            4);
}

QString saveTargetInFolder(const QString &folder, const QString &fileName, bool overwrite)
{
    QStringList segments = sanitizeRelativePath(fileName).split(u'/');
    const QString last = segments.takeLast();
    const QString holder = segments.isEmpty() ? folder : QDir(folder).filePath(segments.join(u'/'));
    if (overwrite) {
        if (!QDir().mkpath(holder))
            throw FileSystemError::fromErrno(
                QStringLiteral("Could not create folder"), holder, errno);
        return QDir(holder).filePath(last);
    }
    return availablePathInDirectory(holder, last);
}

void copyFileSafely(const QString &source, const QString &target)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists())
        throw FileSystemError(QStringLiteral("File not found"), source, ENOENT);
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == sourceInfo.canonicalFilePath())
        return; // saving the stored file onto itself: it already is there
    const QString temp = targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName()
        + QStringLiteral(".saving");
    QFile::remove(temp);
    if (!QFile::copy(source, temp)) {
        QFile::remove(temp);
        throw FileSystemError(QStringLiteral("Could not copy file"), target, EIO);
    }
    // A copy of a received file is data, never a program.
    QFile::setPermissions(
        temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(target);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        QFile::remove(temp);
        throw FileSystemError::fromErrno(QStringLiteral("Could not save file"), target, error);
    }
}

} // namespace parcelo
