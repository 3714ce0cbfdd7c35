#pragma once

#include "i18n/textcatalog.h"

#include <QString>
#include <optional>

namespace parcelo {

// "1h 1m 1s", "1m 0s", "59s", "999ms" (negative counts as 0).
QString formatDurationText(qint64 milliseconds, const TextCatalog &texts);

// Bytes per second of an upload (whole bytes; 0 without a duration).
qint64 uploadSpeed(qint64 totalBytes, qint64 durationMs);

// The folder shown under a selected file: the name of its parent folder, none for a file
// without a path or at the root.
std::optional<QString> displayFolderOf(const QString &path);

// Files per page of the expanded selection.
inline constexpr int kListRowsPerPage = 5;
inline constexpr int kGridRowsPerPage = 2;
inline constexpr double kGridColumnWidth = 124;

// Columns of the selection grid for a width (500 when it has none).
int gridColumnsFor(double width);

// Files the expanded selection shows on that many pages.
int shownFileCount(int fileCount, int pages, bool grid, double gridWidth);

// The selected files the panel does not show (0 while collapsed).
int hiddenFileCount(int fileCount, int pages, bool expanded, bool grid, double gridWidth);

// Thumbnails the collapsed strip has room for (32 px cells, 8 px apart).
int stripSlotsFor(double width);

} // namespace parcelo
