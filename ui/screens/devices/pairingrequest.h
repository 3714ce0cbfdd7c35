#pragma once

#include "core/records/favoritedevice.h"
#include "ui/shell/navigation/routehandle.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace parcelo {

class UiContext;

// One pairing request as its page shows it: the candidate that the pair handler built,
// as the user has edited it, and the one answer the page gives. Only the first answer
// counts: after Approve or Decline the other buttons do nothing and leaving the page
// adds no second answer.
class PairingRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made for the pairing request page")
    Q_PROPERTY(QString name READ name NOTIFY currentChanged)
    Q_PROPERTY(QString ip READ ip NOTIFY currentChanged)
    Q_PROPERTY(QString model READ model NOTIFY currentChanged)
    Q_PROPERTY(int glyph READ glyph NOTIFY currentChanged)
    Q_PROPERTY(QString fingerprint READ fingerprint NOTIFY currentChanged)
    Q_PROPERTY(bool answered READ isAnswered NOTIFY answeredChanged)

public:
    PairingRequest(UiContext &ui, FavoriteDevice candidate, QObject *parent = nullptr);

    const FavoriteDevice &current() const { return m_current; }
    // The requester's name and model as the page shows them: on one line each.
    QString name() const;
    QString ip() const { return m_current.ip; }
    QString model() const;
    int glyph() const;
    QString fingerprint() const;
    bool isAnswered() const { return m_answered; }

    // The page's route, closed by Approve and Decline.
    void setRoute(RouteHandle *route) { m_route = route; }

    // Stores the candidate, then answers yes; closes the page and tells "Paired with".
    Q_INVOKABLE void approve();
    // Answers no and closes the page.
    Q_INVOKABLE void decline();
    // "Advanced": the paired device dialog for the candidate; its answer becomes current.
    Q_INVOKABLE void editOptions();
    // The page has gone: a decline unless an answer was given.
    void pageClosed();

    QCoro::Task<> runApprove();
    QCoro::Task<> runEditOptions();

Q_SIGNALS:
    void currentChanged();
    void answeredChanged();

private:
    void markAnswered();

    UiContext &m_ui;
    FavoriteDevice m_current;
    QPointer<RouteHandle> m_route;
    bool m_answered = false;
    bool m_editing = false;
};

} // namespace parcelo
