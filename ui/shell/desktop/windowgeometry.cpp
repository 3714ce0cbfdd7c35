/*
 * Reads and writes the remembered window geometry in the preferences and holds the arithmetic for
 * placing a window. Reading prefers the single JSON entry and falls back to separate number keys,
 * while saving writes the JSON entry alone. The functions keep no state of their own, so a caller
 * reads the dimensions, tests the position against the displays and picks a default size where
 * needed.
 */
#include "ui/shell/desktop/windowgeometry.h"

#include "core/persistence/preferencekeys.h"
#include "core/persistence/preferencesstore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>

namespace parcelo {

namespace {

// It is all or nothing: {"x":10,"y":20,"width":820} is rejected because height is missing, and so
// is a number written as a string. Malformed JSON gives a document that is not an object and ends
// the same way.
std::optional<WindowDimensions> decodeDimensions(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    for (const char *key : {"x", "y", "width", "height"}) {
        if (!object.value(QLatin1StringView(key)).isDouble())
            return std::nullopt;
    }
    WindowDimensions dimensions;
    dimensions.size = QSizeF(object.value(QLatin1StringView("width")).toDouble(),
        object.value(QLatin1StringView("height")).toDouble());
    dimensions.position = QPointF(object.value(QLatin1StringView("x")).toDouble(),
        object.value(QLatin1StringView("y")).toDouble());
    return dimensions;
}

} // namespace

WindowDimensions readWindowDimensions(const PreferencesStore &prefs)
{
    if (const auto text = prefs.getString(QString::fromLatin1(prefkeys::kWindowDimensions))) {
        if (auto decoded = decodeDimensions(*text))
            return *decoded;
    }
    const auto real
        = [&prefs](const char *key) { return prefs.getDouble(QString::fromLatin1(key)); };
    WindowDimensions legacy;
    const auto width = real(prefkeys::kWindowWidth);
    const auto height = real(prefkeys::kWindowHeight);
    if (width && height)
        legacy.size = QSizeF(*width, *height);
    const auto x = real(prefkeys::kWindowPosX);
    const auto y = real(prefkeys::kWindowPosY);
    if (x && y)
        legacy.position = QPointF(*x, *y);
    return legacy;
}

void saveWindowDimensions(PreferencesStore &prefs, QPointF position, QSizeF size)
{
    // QJsonObject would sort the keys; the stored text keeps the order x, y, width, height.
    const auto real = [](double value) {
        // The shortest form that reads back as the same double is used, and whole numbers get a
        // decimal part: 820 becomes "820.0", while 12.5 stays "12.5". Exponent forms are left as
        // they are.
        QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
        if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n'))
            text += QStringLiteral(".0");
        return text;
    };
    const QString json
        = QStringLiteral("{\"x\":%1,\"y\":%2,\"width\":%3,\"height\":%4}")
              .arg(real(position.x()), real(position.y()), real(size.width()), real(size.height()));
    prefs.setString(QString::fromLatin1(prefkeys::kWindowDimensions), json);
}

bool isPositionOnDisplay(const std::optional<QPointF> &position, const QList<DisplayInfo> &displays)
{
    if (!position)
        return false;
    double width = 0;
    double height = 0;
    for (const DisplayInfo &display : displays) {
        width += display.size.width();
        height = std::max(height, display.size.height());
    }
    // The upper bounds are exclusive. Displays of 1920 x 1080 and 2560 x 1440 give 4480 x 1440, so
    // (4000, 1200) passes and (4480, 0) does not. With no displays both limits are 0 and the
    // result is false.
    return position->x() >= 0 && position->x() < width && position->y() >= 0
        && position->y() < height;
}

QSizeF defaultWindowSize(const DisplayInfo &primary)
{
    const QSizeF area = primary.visibleSize.value_or(primary.size);
    // The minimum is applied last, so it wins over a small area: 800 x 600 gives 800 x 600, but
    // 320 x 480 gives 400 x 500.
    return QSizeF(std::max(kMinimumWindowWidth, std::min(kDefaultWindowWidth, area.width())),
        std::max(kMinimumWindowHeight, std::min(kDefaultWindowHeight, area.height())));
}

} // namespace parcelo
