#pragma once

#include <QString>

namespace parcelo {

class LocaleSettings;

// The labels the gallery picker shows, read from the current catalogue each time the
// picker asks, so the picker speaks the interface language rather than the device's.
// Labels not answered here keep the picker's own English defaults.
class MediaPickerTexts
{
public:
    explicit MediaPickerTexts(const LocaleSettings &settings);

    // The interface language's code ("zh" for both Chinese languages).
    QString languageCode() const;

    QString confirm() const;
    QString emptyList() const;
    QString continueLimited() const;
    QString accessDenied() const;
    QString unsupportedHeic() const;
    QString openSystemSettings() const;
    QString play() const;
    QString changePath() const;
    QString limitedAccessNote() const;
    QString video() const;
    QString otherMedia() const;
    QString select() const;
    QString count() const;
    QString audio() const;
    QString image() const;
    QString loadFailed() const;
    QString updateAccessibleMedia() const;
    QString selectButton() const;
    QString limitedAccessMessage() const;
    QString duration() const;
    QString preview() const;
    QString accessibleFiles() const;
    // The badge of animated images: always "GIF", whatever the catalogue holds.
    QString gif() const;

private:
    const LocaleSettings &m_settings;
};

} // namespace parcelo
