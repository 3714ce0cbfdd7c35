/*
 * Turns typed text into one request to a device, run as a detached coroutine. submit() ignores
 * empty text and calls made while busy, then starts run(), which parses the address, reports busy
 * and waits for the answer. No answer ends in the failed state; a device ends in found() and a
 * pairing request.
 */
#include "ui/screens/devices/adddevicelookup.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/settings/settingsservice.h"
#include "net/discovery/discoveryclient.h"
#include "transfer/pairing/pairingservice.h"
#include "ui/context/uicontext.h"
#include "ui/screens/devices/devicerules.h"

#include <QPointer>

namespace parcelo {

namespace {

const Logger &lookupLogger()
{
    static const Logger logger(QStringLiteral("AddDeviceDialog"));
    return logger;
}

} // namespace

int AddDeviceLookup::defaultPort() const
{
    const SettingsService *settings = UiContext::of(this).services().settings;
    return settings ? settings->state().port : 41284;
}

void AddDeviceLookup::submit(const QString &text)
{
    if (text.isEmpty() || m_busy)
        return;
    runDetached(run(text), lookupLogger());
}

// Takes the text by value: the coroutine outlives the call from submit(), whose reference may be
// gone after the first wait.
QCoro::Task<> AddDeviceLookup::run(QString text)
{
    QPointer<AddDeviceLookup> self(this);
    const UiServices services = UiContext::of(this).services();
    const std::optional<LookupAddress> address = parseLookupAddress(text, defaultPort());
    if (!address || !services.discoveryClient)
        co_return;
    m_busy = true;
    Q_EMIT stateChanged();
    const std::optional<Device> device = co_await services.discoveryClient->fetchInfo(
        true, address->ip, address->port, std::nullopt);
    // This object may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (!device) {
        m_busy = false;
        m_failed = true;
        Q_EMIT stateChanged();
        co_return;
    }
    // A listener may close the dialog here and destroy this object; from now on use just the
    // coroutine's own locals, such as the copied services.
    Q_EMIT found();
    if (services.pairing)
        runDetached(services.pairing->requestPairing(*device, true), lookupLogger());
}

} // namespace parcelo
