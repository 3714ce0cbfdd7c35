#pragma once

#include "core/records/crossfile.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace parcelo {

// A file on disk as a selected file: its last path segment as name, its kind from the
// name, its current length. Throws FileSystemError when the file cannot be read.
QCoro::Task<CrossFile> crossFileFromPath(QString path);

// A free path for name in directory (made with its parents): the name itself, else its
// numbered variants 2 to 10000. Throws FileSystemError when all are taken.
QString availablePathInDirectory(const QString &directory, const QString &name);

} // namespace parcelo
