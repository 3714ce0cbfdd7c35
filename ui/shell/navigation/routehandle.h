#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <coroutine>
#include <optional>
#include <vector>

namespace parcelo {

// The navigator's side of one open dialog, sheet or page. Each route's QML holds it as
// its `route` property: answer(value) sets the result before the route closes, closed()
// reports that it has gone (after its exit transition). A route that closes without an
// answer (Escape, a tap outside, Cancel, back) answers nothing.
class RouteHandle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the navigator")
    Q_PROPERTY(bool dismissible READ isDismissible CONSTANT)
    // The button that Return presses when the focus is on nothing that takes Return itself
    // (OK, Submit, Save); null: the route has no default action.
    Q_PROPERTY(QObject *defaultButton READ defaultButton WRITE setDefaultButton NOTIFY
            defaultButtonChanged)

public:
    RouteHandle(bool dismissible, bool keptOnPopToHome, QObject *parent = nullptr);
    ~RouteHandle() override;

    bool isDismissible() const { return m_dismissible; }
    bool isKeptOnPopToHome() const { return m_keptOnPopToHome; }
    QObject *defaultButton() const { return m_defaultButton; }
    void setDefaultButton(QObject *button);
    bool hasFinished() const { return m_finished; }
    bool isLeaving() const { return m_leaving; }
    const std::optional<QVariant> &result() const { return m_result; }

    // The answer; the first one counts.
    Q_INVOKABLE void answer(const QVariant &value);
    // The route's view has closed: the result is final.
    Q_INVOKABLE void closed();
    // The route's view starts to close (its closing transition begins): what it covered is
    // shown again at once, so that the focus can go back there.
    Q_INVOKABLE void leave();

    // Asks the route's view to close (without an answer unless one was given).
    void requestClose();

    // co_await route->closing(): resumes on the event loop once the route has closed, with
    // its answer. A route that never closes (its navigator went first) never resumes.
    struct Closing
    {
        QPointer<RouteHandle> route;
        std::optional<QVariant> answer;

        bool await_ready();
        void await_suspend(std::coroutine_handle<> waiter);
        std::optional<QVariant> await_resume() { return std::move(answer); }
    };
    Closing closing() { return Closing {this, std::nullopt}; }

Q_SIGNALS:
    void defaultButtonChanged();
    void closeRequested();
    // Once, when the view starts to close (or has closed without saying so first).
    void leaving();
    // Once, when the route has closed or its view was destroyed without closing. A handle
    // destroyed with its navigator does not tell: nothing may run on a UI that is going.
    void finished();

private:
    void finish();

    struct Waiter
    {
        Closing *closing;
        std::coroutine_handle<> handle;
    };

    bool m_dismissible;
    std::vector<Waiter> m_waiters;
    bool m_keptOnPopToHome;
    QPointer<QObject> m_defaultButton;
    bool m_finished = false;
    bool m_leaving = false;
    std::optional<QVariant> m_result;
};

} // namespace parcelo
