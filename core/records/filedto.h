#pragma once

#include "core/json/jsonfwd.h"
#include "core/records/filetype.h"

#include <QString>
#include <optional>

namespace parcelo {

// One offered file on the wire. Its JSON form differs from the other records': fileType
// travels as a MIME type derived from the name, empty optional keys are left out, and
// values are read strictly (no conversions). Equality ignores timestamp, fingerprint and
// alias.
struct FileDto
{
    static constexpr const char *kRecordName = "FileDto";

    QString id; // random id of the file within its session
    QString fileName; // may hold a relative path with "/"
    qint64 size = 0;
    FileType fileType = FileType::other;
    std::optional<QString> hash; // never set by us
    std::optional<QString> preview; // whole text of a single offered text file
    std::optional<qint64> timestamp; // ms since the epoch
    std::optional<QString> fingerprint;
    std::optional<QString> alias;

    friend bool operator==(const FileDto &a, const FileDto &b)
    {
        return a.id == b.id && a.fileName == b.fileName && a.size == b.size
            && a.fileType == b.fileType && a.hash == b.hash && a.preview == b.preview;
    }

    // Throws JsonDecodeError.
    static FileDto fromJson(const Json &json);
    Json toJson() const;

    static FileDto readJson(const Json &object, const JsonPath &path);
    Json writeJson() const;
};

// Over the six fields that equality compares.
size_t qHash(const FileDto &file, size_t seed = 0);

// The MIME type sent for the file: from its name, never from fileType.
QString mimeTypeOf(const FileDto &file);

// Not part of the wire form: preview is shown as its length, it can be a whole file.
QString toString(const FileDto &file);

} // namespace parcelo
