#pragma once

#include <QString>
#include <QVariant>

namespace parcelo {

// The own drag format: items dragged out of this program carry it, and the window's drop
// target refuses them.
inline constexpr char kOwnDragMimeType[] = "application/x-parcelo-entry";

// The extension a file card shows, from a name or path: the part after the last dot of the
// last segment, when that dot is not the segment's first character and one to four
// characters follow it; else fileLabel (the catalogue's "FILE"). Upper case.
QString extensionLabel(const QString &nameOrPath, const QString &fileLabel);

// Pixels to decode a preview shown at a logical size on a display of that pixel ratio.
int decodeWidthFor(double logicalSize, double devicePixelRatio);

// The application icon asset for a 256 px box at this pixel ratio
// ("assets/img/app_icon-256.png", -512 or -1024).
QString appIconAssetFor(double devicePixelRatio);

// A decoded file's identity in the image cache: two are one picture when path and version
// are equal (the scale does not count), so a new file received under the same path is
// decoded afresh when its version changes.
struct VersionedFileImage
{
    QString path;
    double scale = 1.0;
    QVariant version;

    bool operator==(const VersionedFileImage &other) const
    {
        return path == other.path && version == other.version;
    }
    // VersionedFileImage("<path>", scale: 1.0, version: <version>)
    QString toString() const;
    // How a decode of this file is labelled: "<path>@<version>".
    QString debugLabel() const;
};

size_t qHash(const VersionedFileImage &image, size_t seed = 0);

} // namespace parcelo
