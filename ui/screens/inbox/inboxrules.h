#pragma once

#include "core/records/devicetype.h"
#include "core/records/favoritedevice.h"
#include "core/records/historyentry.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace parcelo {

// One sender filter chip: fingerprint none for entries without a sender.
struct InboxSender
{
    std::optional<QString> fingerprint;
    QString alias;
    std::optional<DeviceType> deviceType; // none when the sender is not a paired device
    int unreadCount = 0;

    bool operator==(const InboxSender &) const = default;
};

// The second line of a list row: "[sender • ]size • date time", the date and time in the
// interface language's short forms with a four-digit year.
QString inboxEntrySubtitle(
    const HistoryEntry &entry, const std::optional<QString> &senderName, const QLocale &locale);

// What the sender chips are made of, kept up to date entry by entry so that a received
// file costs the chips one step instead of a walk through the whole history: per sender
// (by fingerprint) its entries, its unread entries and its newest entry (the list position
// and alias of it). Positions grow with age reversed: a higher position is a newer entry.
class SenderTally
{
public:
    struct Stat
    {
        int entries = 0;
        int unread = 0;
        qsizetype newest = -1; // position of the newest entry
        std::optional<QString> alias; // of the newest entry
    };

    void clear();
    void add(qsizetype position, const HistoryEntry &entry);
    // False when the tally can no longer tell the sender's newest entry (it was removed or
    // changed sender): count it anew from the list.
    [[nodiscard]] bool remove(qsizetype position, const HistoryEntry &entry);
    [[nodiscard]] bool change(
        qsizetype position, const HistoryEntry &before, const HistoryEntry &after);

    const QHash<QString, Stat> &bySender() const { return m_bySender; }
    const Stat &withoutSender() const { return m_withoutSender; }
    int totalUnread() const { return m_unread; }

private:
    QHash<QString, Stat> m_bySender;
    Stat m_withoutSender;
    int m_unread = 0;
};

// The sender chips, newest sender first, paired senders moved to the front in their stored
// order; entries without a sender get a last chip named thisDeviceLabel.
QList<InboxSender> inboxSenders(const SenderTally &tally, const QList<FavoriteDevice> &paired,
    const QString &thisDeviceLabel, DeviceType ownType);
QList<InboxSender> inboxSenders(const QList<HistoryEntry> &history,
    const QList<FavoriteDevice> &paired, const QString &thisDeviceLabel, DeviceType ownType);

// What a screen reader calls each sender chip: the sender's whole name (the chip may show
// it shortened). Where two or more chips would read alike, each is followed by what tells
// them apart, as far as needed: its device type (typeLabels by DeviceType), the paired
// device's address, and last the start of the sender's certificate fingerprint.
QStringList inboxSenderNames(const QList<InboxSender> &senders, const QList<FavoriteDevice> &paired,
    const QStringList &typeLabels);

// The remembered filter resolved against the current senders: the chip index to select
// (-1 for all) and whether the remembered pair must be forgotten.
struct SenderChoice
{
    int selected = -1;
    bool forget = false;
};
SenderChoice resolveSender(const QList<InboxSender> &senders, int rememberedIndex,
    const std::optional<QString> &rememberedFingerprint);

// Whether an entry belongs to the chosen chip (-1 or a single sender: every entry).
bool entryMatchesSender(
    const HistoryEntry &entry, const QList<InboxSender> &senders, int selectedSender);

// Grid columns for the width given to the page: max(2, floor((W - 20 + 111) / 220)).
int inboxGridColumns(qreal pageWidth);

// True for a file that a desktop would run rather than show: desktop entries, scripts with
// a shebang, ELF executables and AppImages. Such files are shown in their folder instead.
bool opensAsProgram(const QString &path);

// The target of a copy of an entry into a folder: the sanitised name's folders are created
// below it. With overwrite the name itself, else the first free numbered name. Throws
// FileSystemError.
QString saveTargetInFolder(const QString &folder, const QString &fileName, bool overwrite);

// Copies source to target through a temporary file beside the target and one rename, so a
// failed copy leaves no half file and a target that is the source itself stays as it is.
// Throws FileSystemError.
void copyFileSafely(const QString &source, const QString &target);

} // namespace parcelo
