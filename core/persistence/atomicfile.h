#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <string_view>

namespace parcelo {

// Replaces the file at path with data in one step: a temporary file in the same folder
// that is flushed to disk and renamed over the old one, so a crash leaves either the old
// or the new content. The file is readable and writable by its owner only (0600) before
// any byte is written. Throws PersistenceError naming the file on failure.
void writeFileAtomically(const QString &path, const QByteArray &data);

// The same for content made in pieces, so that a large file is never held whole in memory:
// produce calls its argument with each piece, in order. An exception from produce leaves
// the old file as it was and passes on.
using AtomicFileWriter = std::function<void(std::string_view)>;
void writeFileAtomically(
    const QString &path, const std::function<void(const AtomicFileWriter &)> &produce);

// Creates the folder (and its parents) when missing; a folder made here is private to
// the user (0700). Throws PersistenceError naming the folder on failure.
void ensurePrivateFolder(const QString &path);

} // namespace parcelo
