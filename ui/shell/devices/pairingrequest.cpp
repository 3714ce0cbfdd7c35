/*
 * Holds one pairing candidate for a page and gives the service a single answer about it. approve,
 * decline and pageClosed all test m_answered and set it before they answer, so the first one wins
 * and the rest do nothing. Until then editOptions may replace the candidate. The coroutines run
 * detached, so they check through QPointers after waiting whether this object still exists.
 */
#include "ui/shell/devices/pairingrequest.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "i18n/localescope.h"
#include "transfer/pairing/pairingservice.h"
#include "ui/shell/devices/devicerules.h"
#include "ui/shell/devices/paireddeviceeditor.h"
#include "ui/shell/navigation/rootnavigator.h"
#include "ui/shell/navigation/routehandle.h"
#include "ui/shell/root/uicontext.h"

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
}

QString PairingRequest::name() const
{
    return displayNameOf(m_current);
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
    // Marked before the coroutine starts, so that a page closed while the approval is under way
    // does not send a decline as well.
    markAnswered();
    runDetached(runApprove(), pairingPageLogger());
}

QCoro::Task<> PairingRequest::runApprove()
{
    QPointer<PairingRequest> self(this);
    QPointer<UiContext> ui(&m_ui);
    PairingService *pairing = m_ui.services().pairing;
    // A copy in the coroutine frame stays valid if this object goes away during the wait.
    const FavoriteDevice approved = m_current;
    // Stored before the yes goes out, so that the device is known here by the time the
    // requester hears of the approval.
    if (pairing)
        co_await pairing->approve(approved);
    // If the page was closed in the meantime, there is nothing left to close and no notice is
    // shown.
    if (!self || !ui || !m_route || m_route->hasFinished())
        co_return;
    m_route->requestClose();
    ui->navigator().showInfoSnackBar(
        ui->localeScope().catalog()->notices().pairedWith(displayNameOf(approved)));
}

void PairingRequest::decline()
{
    if (m_answered)
        return;
    markAnswered();
    if (PairingService *pairing = m_ui.services().pairing)
        pairing->answerPairingRequest(false);
    if (m_route)
        m_route->requestClose();
}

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
    // Set before the first wait, so a second call cannot open a second dialog.
    m_editing = true;
    const std::optional<FavoriteDevice> edited
        = co_await showPairedDeviceDialog(&m_ui.navigator(), m_current);
    if (!self)
        co_return;
    m_editing = false;
    // An edit that arrives after the answer is dropped: the approval has already taken its copy.
    if (edited && !m_answered) {
        m_current = *edited;
        Q_EMIT currentChanged();
    }
}

} // namespace parcelo
