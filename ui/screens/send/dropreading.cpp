/*
 * Collects the URIs of a drop and then turns URIs into file paths. DropReading::start asks each
 * item's reader, and values, errors, throws and time-outs all end in markDone, which counts down
 * to tryFinish and the single delivery. The listing half is separate and synchronous:
 * listDroppedPaths resolves each URI and walks folders through listFolder under one shared limit,
 * returning failures as data for logDropFailures to write.
 */
#include "ui/screens/send/dropreading.h"

#include "core/log/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <exception>
#include <sys/stat.h>

namespace parcelo {

namespace {

// Answers inside requestUri, before it returns true, so DropReading::start must cope with an item
// that is done before its request comes back.
class ImmediateReader : public DroppedItemReader
{
public:
    explicit ImmediateReader(QString uri)
        : m_uri(std::move(uri))
    {
    }
    bool requestUri(ValueFn onValue, ErrorFn) override
    {
        onValue(m_uri);
        return true;
    }

private:
    QString m_uri;
};

// An exception_ptr can only be looked into by throwing it again; anything not derived from
// std::exception becomes "unknown error".
QString describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Inode numbers repeat across file systems, so only the pair with the device identifies a folder.
struct FolderId
{
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId &) const = default;
};

// QSet finds this by argument-dependent lookup; it must use the same fields as operator==, or
// equal folders could hash apart.
size_t qHash(const FolderId &id, size_t seed = 0)
{
    return qHashMulti(seed, quint64(id.device), quint64(id.inode));
}

std::optional<FolderId> folderIdOf(const QString &path)
{
    struct stat info
    {
    };
    // stat follows symbolic links, so a link and its target yield the same id. That is what lets
    // the visited set end a loop.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FolderId {info.st_dev, info.st_ino};
}

// Adds the files below folder; false once more than limit were found.
bool listFolder(const QString &folder, QStringList &paths, int limit)
{
    QSet<FolderId> visited;
    QStringList stack {folder};
    while (!stack.isEmpty()) {
        const QString dir = stack.takeLast();
        const std::optional<FolderId> id = folderIdOf(dir);
        // A folder that cannot be examined is skipped without failing the listing, as is one
        // already seen.
        if (!id || visited.contains(*id))
            continue;
        visited.insert(*id);
        const QFileInfoList entries = QDir(dir).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        // Gathered apart from the stack so they can be pushed in reverse: a, b go on as b, a, and
        // takeLast then yields a.
        QStringList subfolders;
        for (const QFileInfo &entry : entries) {
            if (entry.isDir()) { // follows links
                subfolders.append(entry.filePath());
            } else if (entry.isFile()) {
                // Only file names are tested for the dot; a folder whose name starts with one is
                // still entered.
                if (entry.fileName().startsWith(QLatin1Char('.')))
                    continue;
                // paths is shared by all folders of a drop, so the limit counts across them. With
                // a limit of 2, the third file ends the listing.
                if (paths.size() >= limit)
                    return false;
                paths.append(entry.filePath());
            }
        }
        // Depth first, in listing order: the first subfolder is listed next.
        for (auto it = subfolders.crbegin(); it != subfolders.crend(); ++it)
            stack.append(*it);
    }
    return true;
}

} // namespace

void DropReading::start(QList<DroppedItem> items, const Logger &logger, FinishedFn onFinished,
    std::chrono::milliseconds timeout)
{
    // The object has no parent and frees itself through deleteLater in tryFinish, so each path
    // must lead there.
    auto *reading = new DropReading(logger, std::move(onFinished));
    const int n = int(items.size());
    // Starting at the full count keeps early answers from finishing the reading while later items
    // are still to be asked: of 3 items, the first leaves 2 pending.
    reading->m_pending = n;
    // Sized before the first request, because a callback may index these lists during requestUri.
    reading->m_done = QList<bool>(n, false);
    reading->m_timers = QList<QTimer *>(n, nullptr);
    if (n == 0) {
        reading->tryFinish();
        return;
    }
    // Turns null once the reading is deleted, so late callbacks and this loop can tell.
    QPointer<DropReading> alive(reading);
    for (int i = 0; i < n && alive; ++i) {
        const std::shared_ptr<DroppedItemReader> &reader = items[i].reader;
        if (!reader) {
            reading->markDone(i);
            continue;
        }
        bool pending = false;
        try {
            pending = reader->requestUri(
                [alive, i](std::optional<QString> value) {
                    if (!alive || alive->m_done[i])
                        return; // after its time-out
                    // An empty optional adds no URI but still completes the item.
                    if (value)
                        alive->m_uris.append(*value);
                    alive->markDone(i);
                },
                [alive, i](QString error) {
                    if (!alive || alive->m_done[i])
                        return;
                    alive->m_logger.warning(
                        QStringLiteral("Could not read a dropped file URI"), error);
                    alive->markDone(i);
                });
        } catch (...) {
            if (alive) {
                alive->m_logger.warning(QStringLiteral("Could not request a dropped file URI"),
                    describe(std::current_exception()));
                // The reader may have answered before it threw; markDone then ignores this second
                // call.
                alive->markDone(i);
            }
            continue;
        }
        if (!alive)
            return;
        if (!pending) {
            // Harmless if a callback already ran, since markDone counts an item once.
            reading->markDone(i);
        } else if (!reading->m_done[i]) {
            // Only items still open get a timer; its time starts after requestUri has returned.
            auto *timer = new QTimer(reading);
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, reading, [reading, i] {
                if (reading->m_done[i])
                    return;
                reading->m_logger.warning(
                    QStringLiteral("Timed out while reading a dropped file URI"));
                reading->markDone(i);
            });
            reading->m_timers[i] = timer;
            timer->start(timeout);
        }
    }
}

DropReading::DropReading(const Logger &logger, FinishedFn onFinished)
    : m_logger(logger)
    , m_onFinished(std::move(onFinished))
{
}

void DropReading::markDone(int item)
{
    // The first outcome wins. Counting an item twice would bring m_pending to zero while another
    // is still open.
    if (m_done[item])
        return;
    m_done[item] = true;
    if (QTimer *timer = m_timers[item])
        timer->stop();
    --m_pending;
    tryFinish();
}

void DropReading::tryFinish()
{
    if (m_pending > 0 || m_finished)
        return;
    m_finished = true;
    const QStringList uris = m_uris;
    FinishedFn done = std::move(m_onFinished);
    // Deletion is scheduled even when there is nothing to deliver. The delivery below holds its
    // own copies of the callback and URIs, so it does not need this object.
    deleteLater();
    if (uris.isEmpty() || !done)
        return;
    // The adding runs as a task of its own, after the reading's last callback returned.
    QTimer::singleShot(0, [done = std::move(done), uris] { done(uris); });
}

QList<DroppedItem> droppedItemsOf(const QStringList &uris)
{
    QList<DroppedItem> items;
    for (const QString &uri : uris)
        items.append({std::make_shared<ImmediateReader>(uri)});
    return items;
}

void logDropFailures(const DroppedPaths &found, const Logger &logger)
{
    for (const auto &[uri, error] : found.failures)
        logger.warning(QStringLiteral("Could not process dropped URI ") + uri, error);
}

DroppedPaths listDroppedPaths(const QStringList &uris, int limit)
{
    DroppedPaths result;
    for (const QString &uri : uris) {
        const QUrl url(uri);
        const QString path
            = url.isLocalFile() ? url.toLocalFile() : (url.scheme().isEmpty() ? uri : QString());
        if (path.isEmpty()) {
            if (!uri.isEmpty())
                result.failures.append({uri, QStringLiteral("not a local file")});
            continue;
        }
        const QFileInfo info(path);
        if (info.isDir()) {
            if (!listFolder(path, result.paths, limit)) {
                result.overLimit = true;
                // Going over the limit takes nothing instead of a partial selection; failures
                // noted so far stay in the result.
                result.paths.clear();
                return result;
            }
        } else {
            if (result.paths.size() >= limit) {
                result.overLimit = true;
                result.paths.clear();
                return result;
            }
            result.paths.append(path);
        }
    }
    return result;
}

} // namespace parcelo
