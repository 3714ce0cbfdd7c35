/*
 * Tracks whether one transfer is still present in the send or server state and signals when that
 * changes. A new id, a state change in either service and the end of component setup all lead to
 * update, which works the value out afresh.
 */
#include "ui/shell/dialogs/transferwatch.h"

#include "core/state/statechangesignal.h"
#include "ui/context/uicontext.h"

namespace parcelo {

bool TransferWatch::transferExists(const QString &sessionId, const SendSessionMap &sending,
    const std::optional<ServerState> &server)
{
    if (sessionId.isEmpty())
        return server && server->session.has_value();
    return sending && sending->contains(sessionId);
}

void TransferWatch::setSessionId(const QString &id)
{
    if (id == m_sessionId)
        return;
    m_sessionId = id;
    Q_EMIT sessionIdChanged();
    update();
}

void TransferWatch::componentComplete()
{
    m_complete = true;
    const UiServices &services = UiContext::of(this).services();
    m_send = services.send;
    m_server = services.server;
    if (m_send)
        connect(new StateChangeSignal(*m_send, this), &StateChangeSignal::changed, this,
            &TransferWatch::update);
    if (m_server)
        connect(new StateChangeSignal(*m_server, this), &StateChangeSignal::changed, this,
            &TransferWatch::update);
    update();
}

void TransferWatch::update()
{
    // Before setup is complete the id may not be set yet, and an empty one would be taken for the
    // incoming transfer.
    if (!m_complete)
        return;
    const bool exists = transferExists(m_sessionId, m_send ? m_send->state() : SendSessionMap(),
        m_server ? m_server->state() : std::optional<ServerState>());
    // m_exists starts as true, so a transfer that is already over at setup still sends ended.
    if (exists == m_exists)
        return;
    m_exists = exists;
    Q_EMIT existsChanged();
    if (!exists)
        Q_EMIT ended();
}

} // namespace parcelo
