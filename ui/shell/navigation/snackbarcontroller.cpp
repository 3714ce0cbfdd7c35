/*
 * Holds at most one snackbar and a single-shot timer that removes it. Both show helpers build a
 * spec and pass it to show(), which replaces the current one and restarts the timer; timeout and
 * triggerAction() both end in dismiss().
 */
#include "ui/shell/navigation/snackbarcontroller.h"

namespace parcelo {

SnackBarController::SnackBarController(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarController::dismiss);
}

void SnackBarController::showInfo(const QString &text, std::optional<SnackBarAction> action)
{
    SnackBarSpec spec;
    spec.text = text;
    spec.closable = !action.has_value();
    spec.action = std::move(action);
    show(std::move(spec));
}

void SnackBarController::showError(const QString &text)
{
    SnackBarSpec spec;
    spec.text = text;
    spec.error = true;
    spec.closable = true;
    spec.duration = kErrorSnackBarDuration;
    show(std::move(spec));
}

void SnackBarController::show(SnackBarSpec spec)
{
    m_timer.stop();
    m_timer.start(spec.duration);
    m_current = std::move(spec);
    // Raised before changed(), so that handlers read the new number together with the new content.
    ++m_serial;
    Q_EMIT changed();
}

void SnackBarController::dismiss()
{
    m_timer.stop();
    if (!m_current)
        return;
    m_current.reset();
    Q_EMIT changed();
}

// Works on a copy of the function, because dismiss() resets m_current and destroys the stored
// action with it.
void SnackBarController::triggerAction()
{
    if (!m_current || !m_current->action)
        return;
    // The snackbar goes first: the action may show the next one.
    const std::function<void()> run = m_current->action->run;
    dismiss();
    if (run)
        run();
}

std::chrono::milliseconds SnackBarController::remaining() const
{
    return std::chrono::milliseconds(m_timer.isActive() ? m_timer.remainingTime() : 0);
}

} // namespace parcelo
