#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace parcelo {

class Logger;

// How long one dropped item may take to give its file URI.
inline constexpr std::chrono::milliseconds kDropReadTimeout {10000};

// Reads one dropped item's value in the file-URI format, asynchronously.
class DroppedItemReader
{
public:
    virtual ~DroppedItemReader() = default;
    using ValueFn = std::function<void(std::optional<QString>)>;
    using ErrorFn = std::function<void(QString)>;
    // Starts the read; false when no read could be started (the item then counts as done).
    // May throw.
    virtual bool requestUri(ValueFn onValue, ErrorFn onError) = 0;
};

// One item of a drop; no reader for an item that offers no data (plain text, say).
struct DroppedItem
{
    std::shared_ptr<DroppedItemReader> reader;
};

// The reading of one drop: every item's request starts at once, each item is done once
// (a value, a read error, no pending read, a throwing request or its time-out), and when
// the last one is done the URIs read (in the order they arrived) go to onFinished, unless
// there are none. Deletes itself after finishing.
class DropReading : public QObject
{
    Q_OBJECT

public:
    using FinishedFn = std::function<void(QStringList)>;

    static void start(QList<DroppedItem> items, const Logger &logger, FinishedFn onFinished,
        std::chrono::milliseconds timeout = kDropReadTimeout);

private:
    DropReading(const Logger &logger, FinishedFn onFinished);
    void markDone(int item);
    void tryFinish();

    const Logger &m_logger;
    FinishedFn m_onFinished;
    QStringList m_uris;
    QList<bool> m_done;
    QList<QTimer *> m_timers;
    int m_pending = 0;
    bool m_finished = false;
};

// The items of a drop that handed over its URLs already: each a reader that answers at
// once with the URL as text.
QList<DroppedItem> droppedItemsOf(const QStringList &uris);

// At most this many files are taken from the folders of one drop.
inline constexpr int kMaxDroppedFiles = 100000;

struct DroppedPaths
{
    QStringList paths;
    bool overLimit = false; // more than the limit: nothing is taken
    QList<std::pair<QString, QString>> failures; // URI, why it was skipped
};

// What the dropped URIs point to: a file URI's path as it is (also a name starting with
// "."), every file below a dropped folder (symbolic links followed, each folder visited
// once by its device and inode, so a loop ends), except files whose own name starts with
// ".". A URI that is no local path is skipped and named in failures. Runs on any thread
// (it logs nothing: the log belongs to the event loop).
DroppedPaths listDroppedPaths(const QStringList &uris, int limit = kMaxDroppedFiles);

// Logs each failure of a listing as "Could not process dropped URI <uri>".
void logDropFailures(const DroppedPaths &found, const Logger &logger);

} // namespace parcelo
