#include "ui/shell/files/previewimageprovider.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QQuickTextureFactory>
#include <QRunnable>
#include <QStringList>
#include <QXmlStreamReader>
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

namespace {

// Whether a reference inside an SVG stays in the document ("#id"); anything else names a
// file, a URL or embedded data, which the SVG renderer would load and draw.
bool isInDocumentReference(QStringView value)
{
    return value.trimmed().startsWith(u'#');
}

// Every url(...) in a style text points into the document, and nothing is imported.
bool styleStaysInDocument(QStringView style)
{
    if (style.contains(u"@import", Qt::CaseInsensitive))
        return false;
    for (qsizetype at = style.indexOf(u"url(", 0, Qt::CaseInsensitive); at >= 0;
         at = style.indexOf(u"url(", at + 4, Qt::CaseInsensitive)) {
        QStringView target = style.mid(at + 4).trimmed();
        if (target.startsWith(u'"') || target.startsWith(u'\''))
            target = target.mid(1);
        if (!target.startsWith(u'#'))
            return false;
    }
    return true;
}

// An SVG draws whatever it references: a received one could show (and ask for) any file
// on this computer, or any address. Only a well-formed document whose references all stay
// inside it is drawn: no entities, no style sheets to fetch, every href a "#" fragment.
bool svgIsSelfContained(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            if (!xml.entityDeclarations().isEmpty())
                return false;
            break;
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::ProcessingInstruction:
            return false;
        case QXmlStreamReader::StartElement:
            for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                if (attribute.name() == u"href" && !isInDocumentReference(attribute.value()))
                    return false;
                if (!styleStaysInDocument(attribute.value()))
                    return false;
            }
            break;
        case QXmlStreamReader::Characters:
            if (!styleStaysInDocument(xml.text()))
                return false;
            break;
        default:
            break;
        }
    }
    return !xml.hasError();
}

QImage decodeWith(QImageReader &reader, int width, QString *error)
{
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty()) {
        *error = QStringLiteral("Image without a size");
        return {};
    }
    if (qint64(full.width()) * qint64(full.height()) > kMaxPreviewPixels) {
        *error = QStringLiteral("Image too large to preview");
        return {};
    }
    if (width > 0 && full.width() > width) {
        const int height
            = std::max(1, int(std::llround(double(full.height()) * width / double(full.width()))));
        reader.setScaledSize(QSize(width, height));
    }
    QImage image = reader.read();
    if (image.isNull())
        *error = QStringLiteral("Could not decode the image: ") + reader.errorString();
    return image;
}

} // namespace

QImage decodePreview(const PreviewRequest &request, QString *error)
{
    QImageReader reader(request.path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        *error = QStringLiteral("Not a readable image: ") + reader.errorString();
        return {};
    }
    // The format comes from the content too, so an SVG named .png is found here as well.
    const QByteArray format = reader.format();
    if (format != "svg" && format != "svgz")
        return decodeWith(reader, request.width, error);
    if (format == "svgz") {
        // Compressed: its references cannot be checked before it is drawn.
        *error = QStringLiteral("Compressed SVG is not previewed");
        return {};
    }
    // Checked and drawn from the same bytes, so the file cannot change in between.
    QFile file(request.path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPreviewSvgBytes) {
        *error = QStringLiteral("SVG not readable or too large to preview");
        return {};
    }
    QBuffer bytes;
    bytes.setData(file.read(kMaxPreviewSvgBytes));
    if (!svgIsSelfContained(bytes.data())) {
        *error = QStringLiteral("SVG that references other files is not previewed");
        return {};
    }
    bytes.open(QIODevice::ReadOnly);
    QImageReader svg(&bytes, "svg");
    return decodeWith(svg, request.width, error);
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
