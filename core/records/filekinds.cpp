/*
 * Classifies files by name or by MIME type. A name's extension is looked up in two separate fixed
 * tables, one giving a FileType and one giving a MIME string, so an extension can be known to one
 * and not the other: "photo.heif" gives image/heif but FileType::other. MIME strings are turned
 * into a FileType by prefix and exact tests instead of a table. The tables are filled on first use
 * and then only read, and the functions share no other state. Unknown kinds end in FileType::other
 * or application/octet-stream, not in an error.
 */
#include "core/records/filekinds.h"

#include <QHash>

namespace parcelo {
namespace {

// Keys are lower case and have no dot, so a caller must normalize the extension first, as
// fileExtension does. The reference stays valid after the call because the table is a
// function-local static.
const QHash<QString, FileType> &typesByExtension()
{
    // The lambda runs once, on the first call. C++ makes other threads that arrive meanwhile wait
    // until the table is complete.
    static const QHash<QString, FileType> table = [] {
        QHash<QString, FileType> t;
        for (const char *ext : {"bmp", "jpg", "jpeg", "heic", "png", "gif", "webp", "tif", "tiff"})
            t.insert(QLatin1String(ext), FileType::image);
        for (const char *ext : {"mp4", "mov"})
            t.insert(QLatin1String(ext), FileType::video);
        for (const char *ext : {"mp3", "wav", "m4a", "ogg", "wma", "aac", "flac"})
            t.insert(QLatin1String(ext), FileType::audio);
        t.insert(QStringLiteral("pdf"), FileType::pdf);
        t.insert(QStringLiteral("txt"), FileType::text);
        t.insert(QStringLiteral("apk"), FileType::apk);
        return t;
    }();
    return table;
}

// Extension -> media type, following the registered types for common extensions.
const QHash<QString, QString> &mimeTypesByExtension()
{
    static const QHash<QString, QString> table = [] {
        static const char *const pairs[][2] = {
            // images
            {"apng", "image/apng"},
            {"avif", "image/avif"},
            {"bmp", "image/bmp"},
            {"gif", "image/gif"},
            {"heic", "image/heic"},
            {"heif", "image/heif"},
            {"ico", "image/x-icon"},
            {"jpe", "image/jpeg"},
            {"jpeg", "image/jpeg"},
            {"jpg", "image/jpeg"},
            {"jxl", "image/jxl"},
            {"png", "image/png"},
            {"psd", "image/vnd.adobe.photoshop"},
            {"svg", "image/svg+xml"},
            {"svgz", "image/svg+xml"},
            {"tif", "image/tiff"},
            {"tiff", "image/tiff"},
            {"webp", "image/webp"},
            {"dng", "image/x-adobe-dng"},
            {"cr2", "image/x-canon-cr2"},
            {"nef", "image/x-nikon-nef"},
            {"raw", "image/x-panasonic-raw"},
            // video
            {"3g2", "video/3gpp2"},
            {"3gp", "video/3gpp"},
            {"avi", "video/x-msvideo"},
            {"flv", "video/x-flv"},
            {"m4v", "video/x-m4v"},
            {"mkv", "video/x-matroska"},
            {"mov", "video/quicktime"},
            {"mp4", "video/mp4"},
            {"mp4v", "video/mp4"},
            {"mpeg", "video/mpeg"},
            {"mpg", "video/mpeg"},
            {"mpe", "video/mpeg"},
            {"ogv", "video/ogg"},
            {"qt", "video/quicktime"},
            {"ts", "video/mp2t"},
            {"webm", "video/webm"},
            {"wmv", "video/x-ms-wmv"},
            // audio
            {"aac", "audio/aac"},
            {"aif", "audio/x-aiff"},
            {"aiff", "audio/x-aiff"},
            {"amr", "audio/amr"},
            {"flac", "audio/flac"},
            {"m4a", "audio/mp4"},
            {"mid", "audio/midi"},
            {"midi", "audio/midi"},
            {"mp3", "audio/mpeg"},
            {"mpga", "audio/mpeg"},
            {"oga", "audio/ogg"},
            {"ogg", "audio/ogg"},
            {"opus", "audio/opus"},
            {"wav", "audio/wav"},
            {"weba", "audio/webm"},
            {"wma", "audio/x-ms-wma"},
            // documents and text
            {"pdf", "application/pdf"},
            {"txt", "text/plain"},
            {"text", "text/plain"},
            {"log", "text/plain"},
            {"conf", "text/plain"},
            {"ini", "text/plain"},
            {"csv", "text/csv"},
            {"tsv", "text/tab-separated-values"},
            {"htm", "text/html"},
            {"html", "text/html"},
            {"css", "text/css"},
            {"js", "text/javascript"},
            {"mjs", "text/javascript"},
            {"md", "text/markdown"},
            {"markdown", "text/markdown"},
            {"rtf", "application/rtf"},
            {"xml", "application/xml"},
            {"json", "application/json"},
            {"yaml", "application/yaml"},
            {"yml", "application/yaml"},
            {"ics", "text/calendar"},
            {"vcf", "text/vcard"},
            {"srt", "application/x-subrip"},
            {"vtt", "text/vtt"},
            {"c", "text/x-c"},
            {"h", "text/x-c"},
            {"cpp", "text/x-c"},
            {"java", "text/x-java-source"},
            {"py", "text/x-python"},
            {"sh", "application/x-sh"},
            {"doc", "application/msword"},
            {"dot", "application/msword"},
            {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
            {"xls", "application/vnd.ms-excel"},
            {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
            {"ppt", "application/vnd.ms-powerpoint"},
            {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
            {"odt", "application/vnd.oasis.opendocument.text"},
            {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
            {"odp", "application/vnd.oasis.opendocument.presentation"},
            {"epub", "application/epub+zip"},
            {"pages", "application/vnd.apple.pages"},
            {"numbers", "application/vnd.apple.numbers"},
            {"key", "application/vnd.apple.keynote"},
            // archives and packages
            {"7z", "application/x-7z-compressed"},
            {"bz2", "application/x-bzip2"},
            {"gz", "application/gzip"},
            {"tgz", "application/gzip"},
            {"rar", "application/vnd.rar"},
            {"tar", "application/x-tar"},
            {"xz", "application/x-xz"},
            {"zip", "application/zip"},
            {"zst", "application/zstd"},
            {"apk", "application/vnd.android.package-archive"},
            {"deb", "application/vnd.debian.binary-package"},
            {"rpm", "application/x-rpm"},
            {"dmg", "application/x-apple-diskimage"},
            {"iso", "application/x-iso9660-image"},
            {"jar", "application/java-archive"},
            {"exe", "application/x-msdownload"},
            {"msi", "application/x-msdownload"},
            // fonts and others
            {"otf", "font/otf"},
            {"ttf", "font/ttf"},
            {"woff", "font/woff"},
            {"woff2", "font/woff2"},
            {"wasm", "application/wasm"},
            {"swf", "application/x-shockwave-flash"},
        };
        QHash<QString, QString> t;
        // QHash::insert replaces the value of a key that is already present, so if an extension
        // were listed twice the later row would win.
        for (const auto &pair : pairs)
            t.insert(QLatin1String(pair[0]), QLatin1String(pair[1]));
        return t;
    }();
    return table;
}

} // namespace

QString fileExtension(const QString &name)
{
    // The last dot decides: "archive.tar.gz" gives "gz". A leading dot counts as well, so
    // ".profile" gives "profile".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    // For a name ending in a dot, dot + 1 equals the length and mid() yields an empty string.
    return name.mid(dot + 1).toLower();
}

FileType fileTypeFromName(const QString &name)
{
    // An empty extension is not a key of the table, so names without one fall to other just like
    // unknown extensions.
    return typesByExtension().value(fileExtension(name), FileType::other);
}

QString baseName(const QString &path)
{
    // lastIndexOf gives -1 for a separator that does not occur, so qMax picks the later of the
    // two. In "a/b\c.txt" they sit at 1 and 3, and the result is "c.txt". With neither, mid(0)
    // returns the whole path.
    const qsizetype slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

QString mimeTypeOfName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Only a real extension is lower-cased. "A.PNG" finds "png", and a bare "png" also gives
    // image/png, but a bare "PNG" is looked up unchanged and gets the default. "notes." fails the
    // length test and is looked up with its dot. This is why fileExtension, which returns empty
    // text in such cases, is not used here.
    const QString ext
        = (dot >= 0 && dot + 1 < fileName.size()) ? fileName.mid(dot + 1).toLower() : fileName;
    return mimeTypesByExtension().value(ext, QStringLiteral("application/octet-stream"));
}

FileType fileTypeFromMime(const QString &mimeType)
{
    // This test comes first because a plain value name such as "video" has no slash and would
    // match none of the MIME rules below.
    if (!mimeType.contains(u'/'))
        return enumFromName<FileType>(mimeType).value_or(FileType::other);
    // The prefix tests are case-sensitive and ignore the subtype, so subtypes absent from the
    // table above still count as images.
    if (mimeType.startsWith(u"image/"))
        return FileType::image;
    if (mimeType.startsWith(u"video/"))
        return FileType::video;
    // Compared whole, so a value with parameters after the type does not match, whereas
    // "text/plain; charset=utf-8" still passes the text prefix test below.
    if (mimeType == u"application/pdf")
        return FileType::pdf;
    if (mimeType.startsWith(u"text/"))
        return FileType::text;
    if (mimeType == u"application/vnd.android.package-archive")
        return FileType::apk;
    // Types outside these rules end here, for example application/zip.
    return FileType::other;
}

} // namespace parcelo
