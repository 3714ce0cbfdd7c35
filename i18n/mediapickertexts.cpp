/*
 * Answers the gallery picker's label requests from the locale service. Each label method asks
 * currentTexts() anew and keeps no copy, so a language change shows at the next request without a
 * notification. While the current language has no built catalogue, currentTexts() gives the
 * English one, so the labels need no fallback of their own. The object holds only a reference to
 * the service, which must outlive it.
 */
#include "i18n/mediapickertexts.h"

#include "i18n/localesettings.h"

namespace parcelo {

MediaPickerTexts::MediaPickerTexts(const LocaleSettings &settings)
    : m_settings(settings)
{
}

QString MediaPickerTexts::languageCode() const
{
    // Follows the published language, not the catalogue: a language published without a built
    // catalogue gives its own code here while the labels are still English.
    return languageCodeOf(m_settings.currentLocale());
}

QString MediaPickerTexts::confirm() const
{
    // The pointer from currentTexts() lives until this expression ends and the text is returned by
    // value, so replacing the catalogue later does not touch it.
    return m_settings.currentTexts()->mediaPicker().confirm();
}
QString MediaPickerTexts::emptyList() const
{
    return m_settings.currentTexts()->mediaPicker().emptyList();
}
QString MediaPickerTexts::continueLimited() const
{
    return m_settings.currentTexts()->mediaPicker().continueLimited();
}
QString MediaPickerTexts::accessDenied() const
{
    return m_settings.currentTexts()->mediaPicker().accessDenied();
}
QString MediaPickerTexts::unsupportedHeic() const
{
    return m_settings.currentTexts()->mediaPicker().unsupportedHeic();
}
QString MediaPickerTexts::openSystemSettings() const
{
    return m_settings.currentTexts()->mediaPicker().openSystemSettings();
}
QString MediaPickerTexts::play() const
{
    return m_settings.currentTexts()->mediaPicker().play();
}
QString MediaPickerTexts::changePath() const
{
    return m_settings.currentTexts()->mediaPicker().changePath();
}
// Has its own accessor in the catalogue, separate from limitedAccessMessage().
QString MediaPickerTexts::limitedAccessNote() const
{
    return m_settings.currentTexts()->mediaPicker().limitedAccessNote();
}
QString MediaPickerTexts::video() const
{
    return m_settings.currentTexts()->mediaPicker().video();
}
QString MediaPickerTexts::otherMedia() const
{
    return m_settings.currentTexts()->mediaPicker().otherMedia();
}
QString MediaPickerTexts::select() const
{
    return m_settings.currentTexts()->mediaPicker().select();
}
QString MediaPickerTexts::count() const
{
    return m_settings.currentTexts()->mediaPicker().count();
}
QString MediaPickerTexts::audio() const
{
    return m_settings.currentTexts()->mediaPicker().audio();
}
QString MediaPickerTexts::image() const
{
    return m_settings.currentTexts()->mediaPicker().image();
}
QString MediaPickerTexts::loadFailed() const
{
    return m_settings.currentTexts()->mediaPicker().loadFailed();
}
QString MediaPickerTexts::updateAccessibleMedia() const
{
    return m_settings.currentTexts()->mediaPicker().updateAccessibleMedia();
}
// Read through a different accessor than select(), so the two labels may differ.
QString MediaPickerTexts::selectButton() const
{
    return m_settings.currentTexts()->mediaPicker().selectButton();
}
QString MediaPickerTexts::limitedAccessMessage() const
{
    return m_settings.currentTexts()->mediaPicker().limitedAccessMessage();
}
QString MediaPickerTexts::duration() const
{
    return m_settings.currentTexts()->mediaPicker().duration();
}
QString MediaPickerTexts::preview() const
{
    return m_settings.currentTexts()->mediaPicker().preview();
}
QString MediaPickerTexts::accessibleFiles() const
{
    return m_settings.currentTexts()->mediaPicker().accessibleFiles();
}

// The catalogue's text is fetched and dropped, so a different word in a translation never reaches
// the picker.
QString MediaPickerTexts::gif() const
{
    // Read like every other label, but the badge is a format name and never translated.
    (void)m_settings.currentTexts()->mediaPicker().gif();
    return QStringLiteral("GIF");
}

} // namespace parcelo
