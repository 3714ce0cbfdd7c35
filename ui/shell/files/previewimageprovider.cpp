#include "ui/shell/files/previewimageprovider.h"

#include <QImage>
#include <QImageReader>
#include <QQuickTextureFactory>
#include <QRunnable>
#include <QStringList>
#include <atomic>

namespace parcelo {

namespace {

QString hex(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toHex());
}

std::optional<QString> unhex(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    for (char c : bytes) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    return QString::fromUtf8(QByteArray::fromHex(bytes));
}

class PreviewResponse : public QQuickImageResponse, public QRunnable
{
public:
    explicit PreviewResponse(std::optional<PreviewRequest> request)
        : m_request(std::move(request))
    {
        setAutoDelete(false);
    }

    void run() override
    {
        if (!m_cancelled.load()) {
            if (m_request)
                m_image = decodePreview(*m_request, &m_error);
            else
                m_error = QStringLiteral("Not a preview address");
        }
        Q_EMIT finished();
    }

    void cancel() override { m_cancelled.store(true); }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    QString errorString() const override { return m_error; }

private:
    std::optional<PreviewRequest> m_request;
    QImage m_image;
    QString m_error;
    std::atomic<bool> m_cancelled {false};
};

} // namespace

QUrl previewUrl(const QString &path, int width, const QVariant &version)
{
    const QString versionText
        = version.isValid() && !version.isNull() ? version.toString() : QString();
    return QUrl(QStringLiteral("image://%1/%2/%3/%4")
                    .arg(QLatin1String(kPreviewProviderId))
                    .arg(std::max(0, width))
                    .arg(hex(versionText), hex(path)));
}

std::optional<PreviewRequest> parsePreviewId(const QString &id)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    bool ok = false;
    const int width = parts[0].toInt(&ok);
    if (!ok || width < 0)
        return std::nullopt;
    const std::optional<QString> version = unhex(parts[1]);
    const std::optional<QString> path = unhex(parts[2]);
    if (!version || !path || path->isEmpty())
        return std::nullopt;
    return PreviewRequest {*path, width, *version};
}

QImage decodePreview(const PreviewRequest &request, QString *error)
{
    QImageReader reader(request.path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        *error = QStringLiteral("Not a readable image: ") + reader.errorString();
        return {};
    }
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty()) {
        *error = QStringLiteral("Image without a size");
        return {};
    }
    if (qint64(full.width()) * qint64(full.height()) > kMaxPreviewPixels) {
        *error = QStringLiteral("Image too large to preview");
        return {};
    }
    if (request.width > 0 && full.width() > request.width) {
        const int height = std::max(
            1, int(std::llround(double(full.height()) * request.width / double(full.width()))));
        reader.setScaledSize(QSize(request.width, height));
    }
    QImage image = reader.read();
    if (image.isNull())
        *error = QStringLiteral("Could not decode the image: ") + reader.errorString();
    return image;
}

PreviewImageProvider::PreviewImageProvider()
{
    m_pool.setMaxThreadCount(2);
}

PreviewImageProvider::~PreviewImageProvider()
{
    m_pool.waitForDone();
}

QQuickImageResponse *PreviewImageProvider::requestImageResponse(const QString &id, const QSize &)
{
    auto *response = new PreviewResponse(parsePreviewId(id));
    m_pool.start(response);
    return response;
}

} // namespace parcelo
