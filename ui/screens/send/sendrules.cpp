/*
 * Plain calculations without state for the selection panel and the upload statistics. Missing or
 * odd layout widths and page counts below 1 are replaced or clamped, so callers need not check
 * them.
 */
#include "ui/screens/send/sendrules.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace parcelo {

// Example: 3,661,000 ms give 1 hour, 61 % 60 = 1 minute and 3661 - 61 * 60 = 1 second. Hours are
// not capped.
QString formatDurationText(qint64 milliseconds, const TextCatalog &texts)
{
    const qint64 m = std::max<qint64>(0, milliseconds);
    const qint64 hours = m / (3600 * 1000);
    const qint64 minutes = (m / 60000) % 60;
    const qint64 seconds = m / 1000 - (m / 60000) * 60;
    if (hours > 0)
        return texts.duration().hoursMinutesSeconds(hours, minutes, seconds);
    if (minutes > 0)
        return texts.duration().minutesSeconds(minutes, seconds);
    if (m < 1000)
        return texts.duration().milliseconds(m);
    return texts.duration().seconds(seconds);
}

qint64 uploadSpeed(qint64 totalBytes, qint64 durationMs)
{
    // Multiplying first keeps short uploads exact: 1500 bytes in 400 ms give 3750.
    return durationMs >= 1 ? totalBytes * 1000 / durationMs : 0;
}

std::optional<QString> displayFolderOf(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QString parent = QFileInfo(path).path();
    // "/home/a/x.txt" gives "a"; "x.txt" has the parent "." and "/x.txt" an empty name, so both
    // give none.
    const QString name = QFileInfo(parent).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("/")
        || name == QDir::separator())
        return std::nullopt;
    return name;
}

int gridColumnsFor(double width)
{
    const double w = std::isfinite(width) && width > 0 ? width : 500;
    return std::max(1, int(std::floor(w / kGridColumnWidth)));
}

int shownFileCount(int fileCount, int pages, bool grid, double gridWidth)
{
    const int p = std::max(1, pages);
    // Example: 3 grid pages at width 500 have 2 * 3 * 4 = 24 places. The product is 64-bit so
    // large page counts do not overflow.
    const qint64 perPages = grid ? qint64(kGridRowsPerPage) * p * gridColumnsFor(gridWidth)
                                 : qint64(kListRowsPerPage) * p;
    return int(std::min<qint64>(fileCount, perPages));
}

int hiddenFileCount(int fileCount, int pages, bool expanded, bool grid, double gridWidth)
{
    if (!expanded)
        return 0;
    return std::max(0, fileCount - shownFileCount(fileCount, pages, grid, gridWidth));
}

int stripSlotsFor(double width)
{
    if (!std::isfinite(width))
        return 0;
    // The last cell needs no gap, hence the + 8: 112 px hold 3 cells, 111 px only 2.
    return std::max(0, int(std::floor((width + 8) / 40)));
}

} // namespace parcelo
