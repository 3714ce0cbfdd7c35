#pragma once

#include "net/network/networkstateservice.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class UiContext;

// The root view's duties: it hands the window to the navigator, restarts discovery on
// every change of the local network, holds the onboarding switch (read once, when the
// root is made) and the app-wide shortcuts' actions.
class RootController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Root)
    QML_SINGLETON
    Q_PROPERTY(bool showWelcome READ showWelcome NOTIFY showWelcomeChanged)

public:
    explicit RootController(UiContext &ui);
    ~RootController() override;
    static RootController *create(QQmlEngine *qml, QJSEngine *);

    Q_INVOKABLE void attachWindow(QQuickWindow *window);

    bool showWelcome() const { return m_showWelcome; }
    // The onboarding is done: stored, then (while the root is shown) the overlay fades out.
    Q_INVOKABLE void markWelcomeCompleted();
    QCoro::Task<> completeWelcome();

    // Ctrl+Q.
    Q_INVOKABLE void exitApp();

Q_SIGNALS:
    void showWelcomeChanged();

private:
    void onNetworkChanged();

    UiContext &m_ui;
    QPointer<QQuickWindow> m_window;
    bool m_showWelcome = false;
    bool m_watchingNetwork = false;
};

// The preference that records a finished onboarding.
inline constexpr char kWelcomeCompletedKey[] = "welcome_completed";

} // namespace parcelo
