#pragma once

#include "core/records/transferdirection.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace parcelo {

// One running transfer as a device card shows it: sent (or received) bytes against the
// total, the counted files and where they stand, and when the transfer started. The Send
// tab makes it from a send session (upload), the Inbox from the receive session.
struct TransferProgressInfo
{
    Q_GADGET
    Q_PROPERTY(qint64 totalBytes MEMBER totalBytes)
    Q_PROPERTY(qint64 transferredBytes MEMBER transferredBytes)
    Q_PROPERTY(qint64 confirmedBytes MEMBER confirmedBytes)
    Q_PROPERTY(int fileCount MEMBER fileCount)
    Q_PROPERTY(int doneCount MEMBER doneCount)
    Q_PROPERTY(int sendingCount MEMBER sendingCount)
    Q_PROPERTY(QString currentFileName MEMBER currentFileName)
    Q_PROPERTY(bool receiving READ isReceiving)

public:
    qint64 totalBytes = 0; // bytes of the counted files altogether
    qint64 transferredBytes = 0; // including the parts of chunks still in flight
    qint64 confirmedBytes = 0; // without the chunk in flight of each file being sent
    int fileCount = 0; // counted files
    int doneCount = 0; // counted files that finished or failed
    int sendingCount = 0; // counted files being transferred now
    std::optional<qint64> startTime; // ms since the epoch
    QString currentFileName; // the first file being transferred, "" when none is
    TransferDirection direction = TransferDirection::upload;

    bool isReceiving() const { return direction == TransferDirection::receive; }
    bool operator==(const TransferProgressInfo &) const = default;

    // A card's progress as QML hands it over: this type itself, or an object with the
    // same field names (startTime in ms since the epoch, direction "upload" or "receive").
    // Nothing for null, undefined and anything else (the card is then idle).
    static std::optional<TransferProgressInfo> fromVariant(const QVariant &value);
};

} // namespace parcelo

Q_DECLARE_METATYPE(parcelo::TransferProgressInfo)
