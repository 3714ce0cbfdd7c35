#pragma once

#include "ui/shell/theme/colorscheme.h"

#include <QDBusVariant>
#include <QObject>
#include <optional>

namespace parcelo {

// Whether the desktop prefers light or dark: the XDG desktop portal's
// "org.freedesktop.appearance" "color-scheme" where a portal answers with a preference,
// else the lightness of the system palette. Tells when either changes.
class SystemAppearance : public QObject
{
    Q_OBJECT

public:
    explicit SystemAppearance(QObject *parent = nullptr);

    Brightness brightness() const;

    // The portal's values: 1 prefers dark, 2 prefers light, anything else no preference.
    static std::optional<Brightness> fromPortalColorScheme(uint value);

Q_SIGNALS:
    void brightnessChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    // QtDBus delivers signals only to slots named by signature.
    void onPortalSettingChanged(
        const QString &group, const QString &key, const QDBusVariant &value);

private:
    void readPortal();
    void setPortalPreference(std::optional<Brightness> preference);

    std::optional<Brightness> m_portal;
};

} // namespace parcelo
