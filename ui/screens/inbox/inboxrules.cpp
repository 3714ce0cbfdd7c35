/*
 * Holds the rules behind the inbox's rows, sender chips, layout, opening and saving as free
 * functions plus a running per-sender tally, with no link to the view objects. Entries are counted
 * into the tally, the tally and the paired devices give the ordered sender list, and that list
 * feeds the distinct names, the resolved choice and the entry filter. The tally can be adjusted
 * entry by entry, and its return values tell when a sender's newest entry can no longer be
 * trusted. Separately, file checks judge by permission, name and content whether a path would run
 * as a program, and saving first picks a target path, then copies to it through a temporary file.
 */
#include "ui/screens/inbox/inboxrules.h"

#include "transfer/receive/filesystemerror.h"
#include "transfer/receive/receivepaths.h"
#include "transfer/selection/crossfileconverters.h"
#include "ui/shell/text/displaytext.h"
#include "ui/shell/text/peertext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cctype>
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
    // Replacing "yy" inside an existing "yyyy" would double it to eight letters, hence the test.
    // "dd.MM.yy" becomes "dd.MM.yyyy" here and "d.M.yyyy" after the next two steps.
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
    // Date and time are both taken from this one local value, so they can't fall on different
    // sides of midnight.
    const QDateTime local = entry.timestamp.toLocalTime();
    const QString when = locale.toString(local.date(), yearMonthDayFormat(locale)) + u' '
        + locale.toString(local.time(), QLocale::ShortFormat);
    const QString rest = formatSizeForDisplay(entry.fileSize) + QStringLiteral(" • ") + when;
    if (senderName)
        return isolatePeerText(*senderName) + QStringLiteral(" • ") + rest;
    return rest;
}

void SenderTally::clear()
{
    m_bySender.clear();
    m_withoutSender = {};
    m_unread = 0;
}

// A higher position means a newer entry, so entries may be added in any order: after position 5,
// adding position 3 raises the counts but keeps the alias of 5. An entry without a fingerprint is
// counted in the one shared stat for those.
void SenderTally::add(qsizetype position, const HistoryEntry &entry)
{
    Stat &stat = entry.fingerprint ? m_bySender[*entry.fingerprint] : m_withoutSender;
    ++stat.entries;
    if (entry.unread) {
        ++stat.unread;
        ++m_unread;
    }
    if (position > stat.newest) {
        stat.newest = position;
        stat.alias = entry.alias;
    }
}

// Expects an entry that was added before with the same fingerprint and unread state, or the counts
// drift. False means that the sender's newest entry went while others remain: the tally doesn't
// know which is next, so newest and alias still describe the removed one.
bool SenderTally::remove(qsizetype position, const HistoryEntry &entry)
{
    Stat &stat = entry.fingerprint ? m_bySender[*entry.fingerprint] : m_withoutSender;
    --stat.entries;
    if (entry.unread) {
        --stat.unread;
        --m_unread;
    }
    // The reference points into the hash and dies with the removal, so nothing may touch it after
    // this.
    if (stat.entries == 0 && entry.fingerprint) {
        m_bySender.remove(*entry.fingerprint);
        return true;
    }
    // The stat without a sender is a member and can't be dropped like a hash entry. Resetting it
    // keeps an old newest position from blocking the alias of a later entry.
    if (stat.entries == 0)
        stat = {};
    return stat.entries == 0 || position != stat.newest;
}

bool SenderTally::change(qsizetype position, const HistoryEntry &before, const HistoryEntry &after)
{
    // Even remove and add together may not bring the new alias in. If the sender's newest entry at
    // position 5 is renamed while others remain, newest stays 5, add finds 5 no greater than 5,
    // and the old alias stays. So this path always reports false.
    if (before.fingerprint != after.fingerprint || before.alias != after.alias) {
        (void)remove(position, before);
        add(position, after);
        return false;
    }
    Stat &stat = after.fingerprint ? m_bySender[*after.fingerprint] : m_withoutSender;
    // Turning read into unread gives 1, the reverse gives -1, and no change gives 0. Position and
    // alias are the same here, so newest stays valid.
    const int delta = int(after.unread) - int(before.unread);
    stat.unread += delta;
    m_unread += delta;
    return true;
}

QList<InboxSender> inboxSenders(const SenderTally &tally, const QList<FavoriteDevice> &paired,
    const QString &thisDeviceLabel, DeviceType ownType)
{
    // Holds pointers into the caller's list, which outlives them. If a fingerprint is listed
    // twice, the last device supplies the name and type, while the first decides the place in the
    // order.
    QHash<QString, const FavoriteDevice *> pairedByFingerprint;
    for (const FavoriteDevice &device : paired)
        pairedByFingerprint.insert(device.fingerprint, &device);

    // Paired senders first, in the paired list's order; the others by their newest entry.
    QList<InboxSender> senders;
    QSet<QString> placed;
    for (const FavoriteDevice &device : paired) {
        // A paired device with no entries in the tally gets no sender.
        const auto stat = tally.bySender().constFind(device.fingerprint);
        if (stat == tally.bySender().constEnd() || placed.contains(device.fingerprint))
            continue;
        placed.insert(device.fingerprint);
        const FavoriteDevice *named = pairedByFingerprint.value(device.fingerprint);
        senders.append(InboxSender {device.fingerprint, named->editedAlias.value_or(named->alias),
            named->deviceType, stat->unread});
    }
    QList<std::pair<qsizetype, QString>> others;
    for (auto it = tally.bySender().constBegin(); it != tally.bySender().constEnd(); ++it) {
        if (!placed.contains(it.key()))
            others.append({it->newest, it.key()});
    }
    // The hash yields its keys in no useful order, so the newest position alone decides, highest
    // first.
    std::sort(others.begin(), others.end(),
        [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[newest, fp] : others) {
        Q_UNUSED(newest)
        const SenderTally::Stat &stat = tally.bySender().value(fp);
        senders.append(InboxSender {
            fp, stat.alias.value_or(QStringLiteral("Unknown")), std::nullopt, stat.unread});
    }
    // Entries without a fingerprint are shown under this device's own label and type, after all
    // other senders.
    if (tally.withoutSender().entries > 0) {
        senders.append(
            InboxSender {std::nullopt, thisDeviceLabel, ownType, tally.withoutSender().unread});
    }
    return senders;
}

// Tallies a whole history in one go. Index 0 counts as the newest, so indexes are reversed into
// positions: three entries get 2, 1 and 0.
QList<InboxSender> inboxSenders(const QList<HistoryEntry> &history,
    const QList<FavoriteDevice> &paired, const QString &thisDeviceLabel, DeviceType ownType)
{
    SenderTally tally;
    for (qsizetype i = 0; i < history.size(); ++i)
        tally.add(history.size() - 1 - i, history.at(i));
    return inboxSenders(tally, paired, thisDeviceLabel, ownType);
}

QStringList inboxSenderNames(const QList<InboxSender> &senders, const QList<FavoriteDevice> &paired,
    const QStringList &typeLabels)
{
    QHash<QString, const FavoriteDevice *> pairedByFingerprint;
    for (const FavoriteDevice &device : paired)
        pairedByFingerprint.insert(device.fingerprint, &device);

    // Each sender's distinguishing details, in the order they are added.
    QList<QStringList> facts(senders.size());
    for (qsizetype i = 0; i < senders.size(); ++i) {
        const InboxSender &sender = senders.at(i);
        const FavoriteDevice *device
            = sender.fingerprint ? pairedByFingerprint.value(*sender.fingerprint) : nullptr;
        // There are always three slots, empty where a detail is unknown, so the levels below can
        // index them without a check. A type beyond the label list also gives an empty string.
        facts[i] = {sender.deviceType ? typeLabels.value(int(*sender.deviceType)) : QString(),
            device ? device->ip : QString(),
            sender.fingerprint ? sender.fingerprint->left(8) : QString()};
    }

    QStringList names;
    for (const InboxSender &sender : senders)
        names.append(sender.alias);
    QHash<QString, QList<qsizetype>> byAlias;
    for (qsizetype i = 0; i < senders.size(); ++i)
        byAlias[senders.at(i).alias].append(i);
    for (const QList<qsizetype> &group : std::as_const(byAlias)) {
        if (group.size() < 2)
            continue;
        // The fewest details that make the group's names differ.
        for (int level = 1; level <= 3; ++level) {
            // Each level starts afresh with one detail more. Two senders with the same alias and
            // type give one distinct name at level 1; if their IPs differ, level 2 gives two and
            // the loop ends.
            QSet<QString> seen;
            QStringList made;
            for (const qsizetype i : group) {
                QStringList details;
                for (int f = 0; f < level; ++f) {
                    if (!facts.at(i).at(f).isEmpty())
                        details.append(facts.at(i).at(f));
                }
                // The plus signs bind tighter than the conditional, so the whole bracketed part
                // belongs to the second branch and a sender without details keeps its bare alias.
                made.append(details.isEmpty() ? senders.at(i).alias
                                              : senders.at(i).alias + QStringLiteral(" (")
                            + details.join(QStringLiteral(", ")) + QLatin1Char(')'));
                seen.insert(made.last());
            }
            // Written at every level, so a group that still has equal names after the third keeps
            // the most detailed ones.
            for (qsizetype k = 0; k < group.size(); ++k)
                names[group.at(k)] = made.at(k);
            if (seen.size() == group.size())
                break;
        }
    }
    return names;
}

// The remembered index only tells whether a sender was chosen; the fingerprint finds where it is
// now. With index 2 remembered and that sender now first, the result is 0. A missing fingerprint
// matches the sender that has none.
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
    // A lone sender is selected without having been chosen, so the memory is cleared rather than
    // filled with it.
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
    // With fewer than two senders, or no valid selection, there is nothing to narrow down and
    // every entry matches.
    if (senders.size() < 2 || selectedSender < 0 || selectedSender >= senders.size())
        return true;
    return entry.fingerprint == senders.at(selectedSender).fingerprint;
}

// A column is added every 220 units: a width of 568 gives 659 / 220, so 2, while 569 gives 660 /
// 220, so 3. Narrower pages, even of width zero, keep 2.
int inboxGridColumns(qreal pageWidth)
{
    const qreal available = pageWidth - 20;
    return std::max(2, int(std::floor((available + 111) / 220)));
}

namespace {

// Types (with every type derived from them) that a desktop runs, installs or hands to an
// interpreter rather than shows: executables and scripts of every language (they derive
// from application/x-executable), libraries, desktop entries, AppImages, Windows programs
// (Wine opens them), Java archives and launch files, and packages that install programs.
constexpr const char *kLaunchableTypes[] = {
    "application/x-executable",
    "application/x-pie-executable",
    "application/x-sharedlib",
    "application/x-shellscript",
    "application/x-shar",
    "application/x-desktop",
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-msi",
    "application/x-ms-shortcut",
    "application/x-java-archive",
    "application/x-java-jnlp-file",
    "application/vnd.debian.binary-package",
    "application/x-rpm",
    "application/vnd.flatpak",
    "application/vnd.flatpak.ref",
    "application/vnd.flatpak.repo",
    "application/vnd.snap",
};

// Bytes of a file's start read to find a script behind a byte-order mark and white space.
constexpr qint64 kProgramHeadBytes = 4096;

bool isLaunchable(const QMimeType &type)
{
    for (const char *name : kLaunchableTypes) {
        if (type.inherits(QString::fromLatin1(name)))
            return true;
    }
    return false;
}

// One file name can match several types; a single launchable one is enough, and an empty list
// gives false.
bool anyLaunchable(const QList<QMimeType> &types)
{
    return std::any_of(types.begin(), types.end(), isLaunchable);
}

// A name as the ending decides its type once what hides the ending is gone: invisible
// format characters (zero-width spaces, direction marks, byte-order marks) anywhere, and
// white space and dots at the end ("evil.desktop ", "run.sh.").
QString withVisibleEnding(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c.category() != QChar::Other_Format)
            out.append(c);
    }
    // Trimming comes after the format characters are gone, since one sitting among the trailing
    // dots or spaces would stop this loop early.
    qsizetype end = out.size();
    while (end > 0 && (out.at(end - 1).isSpace() || out.at(end - 1) == u'.'))
        --end;
    out.truncate(end);
    return out;
}

// The start of a file without byte-order marks and leading white space: a "#!" or a
// "[Desktop Entry]" behind them still reads as one to some of the programs that open it.
QByteArray headWithoutMarks(QByteArray head)
{
    static const QByteArray marks[]
        = {QByteArray("\xef\xbb\xbf"), QByteArray("\xfe\xff"), QByteArray("\xff\xfe")};
    // Marks and white space may alternate, so passes repeat until one removes nothing. A mark, a
    // newline and another mark before "#!" are all stripped.
    for (bool again = true; again;) {
        again = false;
        for (const QByteArray &mark : marks) {
            if (head.startsWith(mark)) {
                head.remove(0, mark.size());
                again = true;
            }
        }
        // The cast matters: std::isspace is undefined for negative values, which bytes above 0x7f
        // are where char is signed.
        while (!head.isEmpty() && std::isspace(static_cast<unsigned char>(head.front()))) {
            head.remove(0, 1);
            again = true;
        }
    }
    return head;
}

} // namespace

// Goes from the cheap tests to the costly ones: the executable permission, then the name, then the
// content. Any single hit decides. A file that can't be opened for reading is judged by the first
// two alone.
bool opensAsProgram(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable())
        return true;
    const QMimeDatabase mimes;
    const QString name = info.fileName();
    if (anyLaunchable(mimes.mimeTypesForFileName(name))
        || anyLaunchable(mimes.mimeTypesForFileName(withVisibleEnding(name))))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The type a desktop finds from the name and the content together.
    if (isLaunchable(mimes.mimeTypeForFileNameAndData(name, &file)))
        return true;
    // Scripts and desktop entries behind a byte-order mark or white space, and programs
    // whatever their name.
    file.seek(0);
    const QByteArray head = headWithoutMarks(file.read(kProgramHeadBytes));
    // The ELF literal is split because the hex escape would otherwise take the E as a further
    // digit.
    return head.startsWith("#!")
        || head.startsWith("\x7f"
                           "ELF")
        || isLaunchable(mimes.mimeTypeForFileNameAndData(name, head));
}

// Keeps the subfolders of the entry's name: if "photos/a.jpg" passes the sanitizing unchanged, the
// holder is "photos" inside the folder and the last part is "a.jpg". Splitting yields at least one
// segment, so taking the last is valid.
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

// Copies beside the target under a temporary name, then renames, so the target's name never shows
// a half-written file. Failures are thrown as FileSystemError after the temporary file is removed.
void copyFileSafely(const QString &source, const QString &target)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists())
        throw FileSystemError(QStringLiteral("File not found"), source, ENOENT);
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == sourceInfo.canonicalFilePath())
        return; // saving the stored file onto itself: it already is there
    // Placed in the target's own folder so that the rename stays within one file system. "a.jpg"
    // is written as ".a.jpg.saving".
    const QString temp = targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName()
        + QStringLiteral(".saving");
    // QFile::copy refuses to overwrite, so a leftover from an interrupted save would make each
    // later one fail.
    QFile::remove(temp);
    if (!QFile::copy(source, temp)) {
        QFile::remove(temp);
        throw FileSystemError(QStringLiteral("Could not copy file"), target, EIO);
    }
    // A copy of a received file is data, never a program.
    QFile::setPermissions(
        temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // The system's rename replaces an existing target in one step, whereas QFile::rename would
    // refuse; it needs the paths as encoded bytes.
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(target);
    if (::rename(from.constData(), to.constData()) != 0) {
        // Kept before the cleanup, whose own system calls may change errno.
        const int error = errno;
        QFile::remove(temp);
        throw FileSystemError::fromErrno(QStringLiteral("Could not save file"), target, error);
    }
}

} // namespace parcelo
