/*
 * Keeps a copy of the nearby service's scanning flag for QML and lets QML start a search. refresh
 * does not touch the flag: it changes only when the service's state does. Without the service the
 * flag stays false.
 */
#include "ui/shell/discovery/nearbyscan.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/state/statechangesignal.h"
#include "net/discovery/discoveryservice.h"
#include "net/nearby/nearbydevicesservice.h"
#include "ui/context/uicontext.h"

namespace parcelo {

NearbyScan::NearbyScan(UiContext &ui)
    : m_ui(ui)
{
    if (NearbyDevicesService *nearby = ui.services().nearbyDevices) {
        m_scanning = nearby->state().scanningNow;
        auto *watch = new StateChangeSignal(*nearby, this);
        connect(watch, &StateChangeSignal::changed, this, [this, nearby] {
            const bool scanning = nearby->state().scanningNow;
            // Compared with the copy, so a state change that leaves the flag alone sends no
            // signal.
            if (scanning != m_scanning) {
                m_scanning = scanning;
                Q_EMIT scanningChanged();
            }
        });
    }
}

NearbyScan *NearbyScan::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<NearbyScan>(qml);
}

bool NearbyScan::isScanning() const
{
    return m_scanning;
}

void NearbyScan::refresh()
{
    if (DiscoveryService *discovery = m_ui.services().discovery)
        runDetached(discovery->refreshNearby(), Logger(QStringLiteral("NearbyScan")));
}

} // namespace parcelo
