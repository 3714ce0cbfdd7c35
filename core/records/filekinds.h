#pragma once

#include "core/records/filetype.h"

#include <QString>
#include <QStringView>

namespace parcelo {

// The text after the last "." in lower case; empty without a "." or when the name ends with one.
QString fileExtension(const QString &name);

// The kind of a file judged by its name's extension (image, video, audio, pdf, text,
// apk, else other).
FileType fileTypeFromName(const QString &name);

// The last segment of a path; "\" counts as a separator too. Empty when the path ends
// with a separator.
QString baseName(const QString &path);

// The MIME type of a file name from our built-in table of common extensions (not the
// system's MIME database, so both ends agree), or "application/octet-stream".
// A name without "." followed by at least one character is looked up whole, as is.
QString mimeTypeOfName(const QString &fileName);

// The kind of a file from the MIME type a peer sent. A text without "/" is taken as a
// FileType value name (exact case), else other. No rule exists for "audio/".
FileType fileTypeFromMime(const QString &mimeType);

} // namespace parcelo
