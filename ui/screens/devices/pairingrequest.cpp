/*
 * Takes one pairing request from the user's choice to the answer for the pairing service.
 * Approving, declining and closing the page all check m_answered and set it before they act, so
 * whichever comes first decides. Until then the options dialog may replace m_current, which is the
 * device that an approval passes on.
 */
#include "ui/screens/devices/pairingrequest.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/state/statechangesignal.h"
#include "i18n/localescope.h"
#include "net/server/serverservice.h"
#include "transfer/pairing/pairingservice.h"
#include "ui/context/uicontext.h"
#include "ui/screens/devices/devicerules.h"
#include "ui/screens/devices/paireddeviceeditor.h"
#include "ui/shell/navigation/navigator.h"
#include "ui/shell/navigation/routehandle.h"
#include "ui/shell/text/peertext.h"

namespace parcelo {

namespace {

const Logger &pairingPageLogger()
{
    static const Logger logger(QStringLiteral("PairingRequestPage"));
    return logger;
}

} // namespace

PairingRequest::PairingRequest(UiContext &ui, FavoriteDevice candidate, QObject *parent)
    : QObject(parent)
    , m_ui(ui)
    , m_current(std::move(candidate))
{
    // A request that stops waiting (the server stopped) cannot be answered any more: the
    // page goes, and nothing is stored.
    if (ServerService *server = ui.services().server) {
        connect(new StateChangeSignal(*server, this), &StateChangeSignal::changed, this, [this] {
            // The signal fires for any change of the server state, so the page closes only if it
            // is shown, unanswered and its request no longer waits.
            PairingService *pairing = m_ui.services().pairing;
            if (!m_answered && m_route && pairing && !pairing->hasPendingRequest())
                m_route->requestClose();
        });
    }
}

QString PairingRequest::name() const
{
    return peerTextOnOneLine(displayNameOf(m_current));
}

QString PairingRequest::model() const
{
    return peerTextOnOneLine(m_current.deviceModel.value_or(QString()));
}

int PairingRequest::glyph() const
{
    return deviceTypeGlyph(m_current.deviceType);
}

QString PairingRequest::fingerprint() const
{
    return groupedFingerprint(m_current.fingerprint);
}

void PairingRequest::markAnswered()
{
    m_answered = true;
    Q_EMIT answeredChanged();
}

void PairingRequest::approve()
{
    if (m_answered)
        return;
    // Marked before the coroutine starts: a second press returns at once, and the server handler
    // in the constructor leaves the page alone while the approval is under way.
    markAnswered();
    runDetached(runApprove(), pairingPageLogger());
}

QCoro::Task<> PairingRequest::runApprove()
{
    // Both objects can be destroyed during the wait below, so they are guarded before it. The
    // approved device is copied for the same reason, as the final notice still needs its name.
    QPointer<PairingRequest> self(this);
    QPointer<UiContext> ui(&m_ui);
    PairingService *pairing = m_ui.services().pairing;
    const FavoriteDevice approved = m_current;
    // Stored before the yes goes out, so that the device is known here by the time the
    // requester hears of the approval.
    const bool waiting = pairing && pairing->hasPendingRequest();
    if (waiting)
        co_await pairing->approve(approved);
    else
        pairingPageLogger().warning(QStringLiteral("Approved a request that no longer waits"));
    // The check on self comes first because m_route is a member. If the route has already
    // finished, there is no page left to close and no notice is shown.
    if (!self || !ui || !m_route || m_route->hasFinished())
        co_return;
    m_route->requestClose();
    if (waiting)
        ui->navigator().showInfoSnackBar(ui->localeScope().catalog()->notices().pairedWith(
            isolatePeerText(displayNameOf(approved))));
}

void PairingRequest::decline()
{
    if (m_answered)
        return;
    // Marked before the route is asked to close, so that the pageClosed() call that follows finds
    // the request answered and sends no second no.
    markAnswered();
    if (PairingService *pairing = m_ui.services().pairing)
        pairing->answerPairingRequest(false);
    if (m_route)
        m_route->requestClose();
}

// Unlike decline(), this does not ask the route to close, because it runs when the page is already
// closing or could not be shown.
void PairingRequest::pageClosed()
{
    if (m_answered)
        return;
    markAnswered();
    if (PairingService *pairing = m_ui.services().pairing)
        pairing->answerPairingRequest(false);
}

void PairingRequest::editOptions()
{
    if (m_answered || m_editing)
        return;
    runDetached(runEditOptions(), pairingPageLogger());
}

QCoro::Task<> PairingRequest::runEditOptions()
{
    QPointer<PairingRequest> self(this);
    // Blocks a second options dialog until this one has returned.
    m_editing = true;
    const std::optional<FavoriteDevice> edited
        = co_await showPairedDeviceDialog(&m_ui.navigator(), m_current);
    if (!self)
        co_return;
    m_editing = false;
    // The request may have been answered while the dialog was open. The edit is then dropped, so
    // the page does not show a device other than the one answered for.
    if (edited && !m_answered) {
        m_current = *edited;
        Q_EMIT currentChanged();
    }
}

} // namespace parcelo
