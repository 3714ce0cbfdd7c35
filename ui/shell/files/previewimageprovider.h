#pragma once

#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <QVariant>

namespace parcelo {

// Previews of image files decoded off the event loop, at the width they are shown at.
// Addressed as image://parcelo-preview/<width>/<version>/<path> (version and path hex
// encoded, so any path survives the URL), which makes the toolkit's pixmap cache key each
// decode by path, width and version.
inline constexpr const char *kPreviewProviderId = "parcelo-preview";

// An image with more pixels than this (a 48-megapixel photo) is not decoded: a crafted header
// claiming 50,000 x 50,000 px would otherwise ask for gigabytes.
inline constexpr qint64 kMaxPreviewPixels = 48LL * 1000 * 1000;

// An SVG is read whole to check that it draws nothing but itself; a larger drawing is not
// previewed (its parse alone would hold a decoder thread for long).
inline constexpr qint64 kMaxPreviewSvgBytes = 8LL * 1024 * 1024;

// The URL of a file's preview decoded to width pixels (never enlarged; 0: full size).
QUrl previewUrl(const QString &path, int width, const QVariant &version = {});

struct PreviewRequest
{
    QString path;
    int width = 0;
    QString version;
};

// The request a preview URL's id stands for; nothing for an id that is not one.
std::optional<PreviewRequest> parsePreviewId(const QString &id);

// Decodes one preview on the calling thread: an error text for a file that is not an
// image this build reads, is larger than kMaxPreviewPixels, is an SVG that references
// anything outside itself (or is compressed, or larger than kMaxPreviewSvgBytes), or fails
// to decode.
QImage decodePreview(const PreviewRequest &request, QString *error);

class PreviewImageProvider : public QQuickAsyncImageProvider
{
public:
    PreviewImageProvider();
    ~PreviewImageProvider() override;
    QQuickImageResponse *requestImageResponse(
        const QString &id, const QSize &requestedSize) override;

private:
    // A few decoders at a time, so many previews at once cannot hold many full images.
    QThreadPool m_pool;
};

} // namespace parcelo
