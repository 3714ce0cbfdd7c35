/*
 * Finds a seed colour for the theme by asking a colour source for its core palette and then for
 * its accent colour. The source built here has no palette and asks the desktop portal over the
 * session bus, turning three fractions into one ARGB value. Failures travel as exceptions from the
 * source to detectDynamicColors(), which logs them and goes on, so its caller sees a colour or
 * nothing.
 */
#include "app/dynamiccolors.h"

#include "core/log/logger.h"
#include "core/util/errortext.h"

#include <QCoro/QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <chrono>
#include <exception>
#include <stdexcept>

namespace parcelo {

namespace {

// A desktop that does not answer within this time is treated as offering no colours:
// start-up must not wait on a stuck session bus.
constexpr std::chrono::milliseconds kPortalTimeout {500};

const Logger &initLogger()
{
    static const Logger logger(QStringLiteral("Init"));
    return logger;
}

// The portal wraps the value in one or two variants depending on its version.
QVariant unwrapVariant(QVariant value)
{
    // Peels until something other than a D-Bus variant is left, so the depth does not matter; an
    // unwrapped value comes back unchanged.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

class PortalColorSource : public DynamicColorSource
{
public:
    QCoro::Task<std::optional<ArgbColor>> corePalette() override { co_return std::nullopt; }

    QCoro::Task<std::optional<ArgbColor>> accentColor() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            co_return std::nullopt; // no desktop session: nothing is offered
        QDBusMessage call
            = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                QStringLiteral("/org/freedesktop/portal/desktop"),
                QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
        call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("accent-color");
        QDBusPendingCallWatcher watcher(bus.asyncCall(call, int(kPortalTimeout.count())));
        // A call that has already finished is read at once; otherwise the coroutine suspends here
        // without blocking the thread. The watcher lives in the coroutine frame, so it survives
        // the wait.
        if (!watcher.isFinished())
            co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
        const QDBusMessage reply = watcher.reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // No portal, or a portal without this setting: nothing is offered.
            if (reply.errorName() == QLatin1StringView("org.freedesktop.DBus.Error.ServiceUnknown")
                || reply.errorName() == QLatin1StringView("org.freedesktop.portal.Error.NotFound"))
                co_return std::nullopt;
            // Any other error, a timeout included, is a failed request rather than a missing
            // colour, so it is thrown for the caller to log.
            throw std::runtime_error(reply.errorMessage().toStdString());
        }
        if (reply.arguments().isEmpty())
            co_return std::nullopt;
        const QVariant value = unwrapVariant(reply.arguments().constFirst());
        // A D-Bus structure arrives still marshalled as a QDBusArgument. A reply holding another
        // type cannot be the colour triple and counts as no colour.
        if (value.userType() != qMetaTypeId<QDBusArgument>())
            co_return std::nullopt;
        // The components start outside the accepted range, so none looks like a valid colour
        // before it is read.
        double rgb[3] = {-1, -1, -1};
        const auto argument = value.value<QDBusArgument>();
        argument.beginStructure();
        argument >> rgb[0] >> rgb[1] >> rgb[2];
        argument.endStructure();
        // Alpha is fixed at opaque, since the portal sends red, green and blue only.
        quint32 argb = 0xFF000000u;
        for (int i = 0; i < 3; ++i) {
            // Values outside 0..1 mean the user chose no accent colour.
            if (rgb[i] < 0.0 || rgb[i] > 1.0)
                co_return std::nullopt;
            // Shifts are 16, 8 and 0 for red, green and blue. For example 0.2, 0.4, 1.0 become 51,
            // 102, 255, giving 0xFF3366FF.
            argb |= quint32(qRound(rgb[i] * 255.0)) << (16 - 8 * i);
        }
        co_return ArgbColor {argb};
    }
};

} // namespace

QString toString(const DynamicColors &colors)
{
    return QStringLiteral("DynamicColors(seed: %1)").arg(toString(colors.seed));
}

std::shared_ptr<DynamicColorSource> createSystemColorSource()
{
    return std::make_shared<PortalColorSource>();
}

// The source is taken by shared pointer value, so the coroutine keeps it alive across both waits.
QCoro::Task<std::optional<DynamicColors>> detectDynamicColors(
    std::shared_ptr<DynamicColorSource> source)
{
    if (!source)
        co_return std::nullopt;
    std::optional<ArgbColor> palette;
    std::exception_ptr paletteError;
    try {
        palette = co_await source->corePalette();
    } catch (...) {
        // The error is kept rather than rethrown: a failed palette query must not prevent the
        // accent query.
        paletteError = std::current_exception();
    }
    if (palette) {
        initLogger().info(QStringLiteral("dynamic_color: Core palette detected."));
        co_return DynamicColors {*palette};
    }
    // An empty answer without an error is normal and passes silently; both cases go on to the
    // accent colour.
    if (paletteError)
        initLogger().info(QStringLiteral("dynamic_color: Failed to obtain core palette: %1")
                              .arg(errorText(paletteError)));

    std::optional<ArgbColor> accent;
    std::exception_ptr accentError;
    try {
        accent = co_await source->accentColor();
    } catch (...) {
        accentError = std::current_exception();
    }
    if (accent) {
        initLogger().info(QStringLiteral("dynamic_color: Accent color detected."));
        co_return DynamicColors {*accent};
    }
    if (accentError)
        initLogger().info(QStringLiteral("dynamic_color: Failed to obtain accent color: %1")
                              .arg(errorText(accentError)));
    // Reached when neither query gave a colour, whether they failed or had nothing to offer.
    co_return std::nullopt;
}

} // namespace parcelo
