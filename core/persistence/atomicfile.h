#pragma once

#include <QByteArray>
#include <QString>

namespace parcelo {

// Replaces the file at path with data in one step: a temporary file in the same folder
// that is flushed to disk and renamed over the old one, so a crash leaves either the old
// or the new content. The file is readable and writable by its owner only (0600) before
// any byte is written. Throws PersistenceError naming the file on failure.
void writeFileAtomically(const QString &path, const QByteArray &data);

// Creates the folder (and its parents) when missing; a folder made here is private to
// the user (0700). Throws PersistenceError naming the folder on failure.
void ensurePrivateFolder(const QString &path);

} // namespace parcelo
