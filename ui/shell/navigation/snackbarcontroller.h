#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <optional>

namespace parcelo {

inline constexpr std::chrono::milliseconds kInfoSnackBarDuration {4000};
inline constexpr std::chrono::milliseconds kErrorSnackBarDuration {10000};

// An action button of a snackbar: its label and what it does.
struct SnackBarAction
{
    QString label;
    std::function<void()> run;
};

// What one snackbar shows.
struct SnackBarSpec
{
    QString text;
    bool error = false;
    std::optional<SnackBarAction> action;
    bool closable = true;
    std::chrono::milliseconds duration = kInfoSnackBarDuration;
};

// The window's one snackbar at the bottom edge: a new one replaces the current one at once;
// each goes after its duration, on its close icon, when it is swiped away, or after its
// action ran.
class SnackBarController : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool error READ isError NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
    Q_PROPERTY(bool closable READ isClosable NOTIFY changed)
    // Counts the snackbars shown, so a view can tell a replacement from an update.
    Q_PROPERTY(int serial READ serial NOTIFY changed)

public:
    explicit SnackBarController(QObject *parent = nullptr);

    // Info: the info icon, theme colours, 4 s, the action when given, a close icon only
    // without an action.
    void showInfo(const QString &text, std::optional<SnackBarAction> action = std::nullopt);
    // Error: the error icon and colours, a close icon, 10 s.
    void showError(const QString &text);
    void show(SnackBarSpec spec);

    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void triggerAction();

    bool isShown() const { return m_current.has_value(); }
    QString text() const { return m_current ? m_current->text : QString(); }
    bool isError() const { return m_current && m_current->error; }
    QString actionLabel() const
    {
        return m_current && m_current->action ? m_current->action->label : QString();
    }
    bool isClosable() const { return m_current && m_current->closable; }
    int serial() const { return m_serial; }
    std::chrono::milliseconds remaining() const;

Q_SIGNALS:
    void changed();

private:
    std::optional<SnackBarSpec> m_current;
    QTimer m_timer;
    int m_serial = 0;
};

} // namespace parcelo
