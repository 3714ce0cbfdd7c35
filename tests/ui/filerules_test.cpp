/*
 * Checks the label, icon, cache-key, address and decoding helpers behind file previews. The first
 * tests compare plain values with fixed tables; the later ones write pictures into a temporary
 * directory, pass their paths to decodePreview and judge the returned image together with the
 * error text. A refusal shows as a null image plus a non-empty error, so the error string starts
 * empty before each such check. The address test takes a URL apart into the id that parsePreviewId
 * reads back.
 */
#include "ui/shell/files/filerules.h"
#include "ui/shell/files/previewimageprovider.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace parcelo;

namespace {

// Bitwise CRC-32 in its reflected form: the register starts with all bits set and is inverted at
// the end. PNG chunks carry this checksum, so a header edited by hand needs it computed again.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        // The cast matters where char is signed: a byte such as 0xFF would otherwise widen to
        // 0xFFFFFFFF and flip the upper 24 bits too.
        crc ^= quint8(c);
        // The low bit becomes a mask: 0 - 1 is all ones and 0 - 0 is zero, so the polynomial is
        // mixed in only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

TEST(FileRules, ExtensionLabels)
{
    const struct
    {
        const char *name;
        const char *label;
    } cases[] = {
        {"report.pdf", "PDF"},
        {"main.c", "C"},
        {"photo.jpeg", "JPEG"},
        {"IMG_1.HEIC", "HEIC"},
        {"archive.tar.gz", "GZ"},
        {"page.webarchive", "FILE"}, // more than four characters after the dot
        {"clip.mpeg4", "FILE"},
        {"README", "FILE"},
        {".bashrc", "FILE"}, // the only dot starts the name
        {"name.", "FILE"}, // a dot alone is no extension
        {"..", "FILE"},
        {"/home/u/dir.d/plain", "FILE"}, // only the last segment counts
        {"/home/u/pics/a.png", "PNG"},
        {"C:\\pics\\b.gif", "GIF"},
        {"", "FILE"},
    };
    // The fallback goes in as "File" and is expected as "FILE", so these rows also pin that it is
    // upper-cased.
    for (const auto &c : cases)
        EXPECT_EQ(extensionLabel(QString::fromUtf8(c.name), QStringLiteral("File")),
            QLatin1String(c.label))
            << c.name;
}

TEST(FileRules, DecodeWidthAndAppIcon)
{
    // Display width times pixel ratio: 200 at 1.25 needs 250 pixels.
    EXPECT_EQ(decodeWidthFor(128, 2.0), 256);
    EXPECT_EQ(decodeWidthFor(200, 1.25), 250);
    EXPECT_EQ(decodeWidthFor(40, 1.1), 44);
    EXPECT_EQ(decodeWidthFor(128, 0), 128); // no ratio: 1

    EXPECT_EQ(appIconAssetFor(1.0), QLatin1String("assets/img/app_icon-256.png"));
    EXPECT_EQ(appIconAssetFor(1.5), QLatin1String("assets/img/app_icon-512.png"));
    EXPECT_EQ(appIconAssetFor(2.0), QLatin1String("assets/img/app_icon-512.png"));
    EXPECT_EQ(appIconAssetFor(2.5), QLatin1String("assets/img/app_icon-1024.png"));
    // Every ordered comparison with NaN is false; such a ratio must still end at an existing
    // asset, the largest.
    EXPECT_EQ(appIconAssetFor(std::nan("")), QLatin1String("assets/img/app_icon-1024.png"));
}

TEST(FileRules, VersionedImagesAreOneCacheEntryPerPathAndVersion)
{
    const VersionedFileImage a {QStringLiteral("/x/a.png"), 1.0, QStringLiteral("1")};
    const VersionedFileImage sameOtherScale {QStringLiteral("/x/a.png"), 2.0, QStringLiteral("1")};
    const VersionedFileImage newer {QStringLiteral("/x/a.png"), 1.0, QStringLiteral("2")};
    EXPECT_EQ(a, sameOtherScale);
    // Equal values must hash alike, or the set below could keep both and count 3 instead of 2.
    EXPECT_EQ(qHash(a), qHash(sameOtherScale));
    EXPECT_NE(a, newer);
    EXPECT_EQ(QSet<VersionedFileImage>({a, sameOtherScale, newer}).size(), 2);
    EXPECT_EQ(
        a.toString(), QLatin1String("VersionedFileImage(\"/x/a.png\", scale: 1.0, version: 1)"));
    EXPECT_EQ(a.debugLabel(), QLatin1String("/x/a.png@1"));

    // The preview addresses differ by width and version, so the pixmap cache keeps both.
    EXPECT_NE(
        previewUrl(a.path, 256, QStringLiteral("1")), previewUrl(a.path, 256, QStringLiteral("2")));
    EXPECT_NE(previewUrl(a.path, 256), previewUrl(a.path, 80));
}

TEST(PreviewProvider, AddressesRoundTripAnyPath)
{
    // The paths hold what a URL could change on the way: a space, a query and a fragment mark, a
    // percent sign, a non-ASCII letter and a ".." segment that normalising would fold away. The
    // version adds a slash of its own.
    for (const QString path :
        {QStringLiteral("/tmp/a b/ü?#%.png"), QStringLiteral("/x/y/../z.jpg")}) {
        const QUrl url = previewUrl(path, 256, QStringLiteral("v/1"));
        // Cuts the id out as Qt Quick does for an image provider: without scheme and authority the
        // path keeps a leading slash, which mid(1) drops.
        const QString id = url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
        const std::optional<PreviewRequest> request = parsePreviewId(id);
        ASSERT_TRUE(request) << id.toStdString();
        EXPECT_EQ(request->path, path);
        EXPECT_EQ(request->width, 256);
        EXPECT_EQ(request->version, QLatin1String("v/1"));
    }
    for (const char *id : {"", "12", "x/00/61", "12/0/61", "12//"})
        EXPECT_FALSE(parsePreviewId(QLatin1String(id))) << id;
}

TEST(PreviewProvider, DecodesImagesOnlyAtTheDisplayWidthWithinThePixelLimit)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo.png"));
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(photo));
    QString error;
    // The source is twice as wide as high, so a width of 256 gives 256 / 2 = 128 rows.
    QImage decoded = decodePreview({photo, 256, {}}, &error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(decoded.size(), QSize(256, 128)); // decoded at the width it is shown at

    decoded = decodePreview({photo, 2000, {}}, &error);
    EXPECT_EQ(decoded.size(), QSize(1000, 500)); // never enlarged

    // A text file named like an image is no image.
    const QString fake = dir.filePath(QStringLiteral("fake.png"));
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing flushes QFile's buffer; the decoder opens the file by path and would otherwise miss
    // the bytes.
    file.close();
    error.clear();
    EXPECT_TRUE(decodePreview({fake, 256, {}}, &error).isNull());
    EXPECT_FALSE(error.isEmpty());

    // A PNG whose header claims 50,000 x 50,000 px is refused before any pixel is allocated.
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    // Starting from a real 1 x 1 picture keeps the signature and chunk layout valid, so only the
    // size and its checksum need patching.
    QImage(1, 1, QImage::Format_RGB32).save(huge);
    QFile bomb(huge);
    ASSERT_TRUE(bomb.open(QIODevice::ReadWrite));
    QByteArray png = bomb.readAll();
    const qsizetype ihdr = png.indexOf("IHDR");
    ASSERT_GT(ihdr, 0);
    for (int i = 0; i < 2; ++i) { // width, then height: 50,000 big-endian
        // 50,000 is 0xC350, so the low two bytes of each four-byte field become 0xC3 and 0x50. The
        // upper two are already zero, since the picture was 1 pixel wide and high.
        png[ihdr + 4 + 4 * i + 2] = char(50000 >> 8);
        png[ihdr + 4 + 4 * i + 3] = char(50000 & 0xff);
    }
    // The checksum covers the 4 bytes of chunk type and the 13 of data, 17 in all, and is stored
    // right behind them, highest byte first.
    const quint32 crc = crc32(png.mid(ihdr, 17));
    for (int i = 0; i < 4; ++i)
        png[ihdr + 17 + i] = char(crc >> (24 - 8 * i));
    // readAll left the position at the end, so without the seek the patched copy would be appended
    // instead of replacing the original.
    bomb.seek(0);
    bomb.write(png);
    bomb.close();
    // Proves that the patched header still parses, so the refusal below comes from the size and
    // not from a damaged file.
    ASSERT_EQ(QImageReader(huge).size(), QSize(50000, 50000));
    error.clear();
    EXPECT_TRUE(decodePreview({huge, 256, {}}, &error).isNull());
    EXPECT_TRUE(error.contains(QLatin1String("too large"))) << error.toStdString();

    error.clear();
    EXPECT_TRUE(
        decodePreview({dir.filePath(QStringLiteral("missing.png")), 256, {}}, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

// A received SVG draws nothing but itself: an image it takes from this computer (by path,
// by file: URL, or through an embedded SVG that does so) would show a local file in the
// thumbnail, also when the SVG is named like a photo. Drawings whose references stay inside
// the document still get their preview.
TEST(FilePreviews, SvgDrawsNothingButItself)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.png"));
    QImage local(8, 8, QImage::Format_RGB32);
    local.fill(Qt::green);
    ASSERT_TRUE(local.save(secret));
    const QByteArray url = QUrl::fromLocalFile(secret).toEncoded();
    const auto svg = [](const QByteArray &body) -> QByteArray {
        return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
               " width='8' height='8'>"
            + body + "</svg>";
    };
    const QByteArray nested = svg("<image width='8' height='8' xlink:href='" + url + "'/>");
    // Each refused row reaches the same picture by another way. In nested.svg the address appears
    // only inside base64, and in entity.svg only in the document type, so searching the attributes
    // of the outer text would find neither.
    const struct
    {
        const char *name;
        QByteArray content;
        bool drawn;
    } cases[] = {
        {"plain.svg", svg("<rect width='8' height='8' fill='red'/>"), true},
        {"fragment.svg",
            svg("<defs><linearGradient id='g'><stop offset='0' stop-color='red'/>"
                "</linearGradient><rect id='r' width='8' height='8'/></defs>"
                "<use xlink:href='#r' fill='url(#g)'/>"),
            true},
        {"file-url.svg", svg("<image width='8' height='8' href='" + url + "'/>"), false},
        {"file-url.png", svg("<image width='8' height='8' href='" + url + "'/>"), false},
        {"path.svg", svg("<image width='8' height='8' xlink:href='" + secret.toUtf8() + "'/>"),
            false},
        {"relative.svg", svg("<image width='8' height='8' xlink:href='secret.png'/>"), false},
        {"nested.svg",
            svg("<image width='8' height='8' xlink:href='data:image/svg+xml;base64,"
                + nested.toBase64() + "'/>"),
            false},
        {"entity.svg",
            "<!DOCTYPE svg [<!ENTITY where \"" + url + "\">]>"
                + svg("<image width='8' height='8' href='&where;'/>"),
            false},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        QString error;
        const QImage image = decodePreview({path, 64, {}}, &error);
        EXPECT_EQ(!image.isNull(), c.drawn) << c.name << ": " << error.toStdString();
        if (!c.drawn) {
            EXPECT_FALSE(error.isEmpty()) << c.name;
        }
    }
}
