/*
 * Holds the plain rules behind file cards: labels from names, pixel sizes from display ratios, and
 * the text and hash of an image's cache identity. The functions keep no state.
 */
#include "ui/shell/files/filerules.h"

#include <QHashFunctions>
#include <cmath>

namespace parcelo {

namespace {

QString lastSegment(const QString &nameOrPath)
{
    QString normalized = nameOrPath;
    // Backslashes count as separators too, so "C:\a.b\notes" yields "notes" and not a piece of the
    // folder name.
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normalized.section(QLatin1Char('/'), -1);
}

} // namespace

QString extensionLabel(const QString &nameOrPath, const QString &fileLabel)
{
    const QString segment = lastSegment(nameOrPath);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    QString extension;
    // Above 0 rules out both no dot (-1) and a leading one, as in ".profile".
    if (dot > 0 && segment != QStringLiteral(".."))
        extension = segment.mid(dot);
    // The size includes the dot: ".jpeg" is 5 and passes, a bare "." is 1 and does not.
    if (extension.size() < 2 || extension.size() > 5)
        return fileLabel.toUpper();
    return extension.mid(1).toUpper();
}

int decodeWidthFor(double logicalSize, double devicePixelRatio)
{
    // A zero, negative, infinite or NaN ratio counts as 1.
    const double ratio
        = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return int(std::ceil(logicalSize * ratio));
}

QString appIconAssetFor(double devicePixelRatio)
{
    const double pixels = devicePixelRatio * 256;
    // NaN fails every comparison, so it is tested here. A ratio of 1.5 gives 384 and takes the 512
    // asset.
    if (std::isnan(pixels) || pixels > 512)
        return QStringLiteral("assets/img/app_icon-1024.png");
    if (pixels <= 256)
        return QStringLiteral("assets/img/app_icon-256.png");
    return QStringLiteral("assets/img/app_icon-512.png");
}

QString VersionedFileImage::toString() const
{
    return QStringLiteral("VersionedFileImage(\"%1\", scale: %2, version: %3)")
        .arg(path, QString::number(scale, 'f', 1), version.toString());
}

QString VersionedFileImage::debugLabel() const
{
    return path + QLatin1Char('@') + version.toString();
}

size_t qHash(const VersionedFileImage &image, size_t seed)
{
    // Scale stays out, as in operator==, because equal images must hash alike.
    return qHashMulti(seed, image.path, image.version.toString());
}

} // namespace parcelo
