/*
 * Renders the settings as text in declaration order, all 25 fields. The locale, password hash and
 * split size are turned into text here and passed in through raw; the others go through the
 * general text form of their type.
 */
#include "core/records/settingsstate.h"

#include "core/records/textform.h"
#include "core/settings/localetags.h"

#include <cmath>

namespace parcelo {

namespace {

// Shown in place of a set password hash: the dump can be copied into a bug report.
constexpr auto kHiddenHash = u"<hidden>";

// Reals keep a decimal point even when whole ("236.0"), so they read as reals.
QString realText(double value)
{
    // 17 significant digits are enough to tell any two doubles apart. The g format drops trailing
    // zeros, so 236.0 gives "236", while 0.1 gives "0.10000000000000001".
    QString text = QString::number(value, 'g', 17);
    // Only a plain whole number gets the suffix: "236" becomes "236.0", while "1e+20" already
    // reads as a real, and infinity and NaN would make no sense with it.
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += u".0";
    return text;
}

} // namespace

QString toString(const SettingsState &state)
{
    return RecordText(QStringLiteral("SettingsState"))
        .field(u"deviceName", state.deviceName)
        .field(u"port", state.port)
        .field(u"multicastScan", state.multicastScan)
        .field(u"mdnsScan", state.mdnsScan)
        .field(u"multicastGroup", state.multicastGroup)
        .field(u"multicastPort", state.multicastPort)
        .field(u"fullNetScan", state.fullNetScan)
        .field(u"scanIpRange", state.scanIpRange)
        .field(u"themeMode", state.themeMode)
        .field(u"primaryColor", state.primaryColor)
        .raw(u"locale", state.locale ? localeTagText(*state.locale) : QStringLiteral("null"))
        .field(u"autostart", state.autostart)
        .field(u"closeToTray", state.closeToTray)
        .raw(u"passwordHash",
            state.passwordHash ? QString::fromUtf16(kHiddenHash) : QStringLiteral("null"))
        .field(u"passwordNum", state.passwordNum)
        .field(u"filePreviews", state.filePreviews)
        .field(u"gridView", state.gridView)
        .field(u"uploadGridView", state.uploadGridView)
        .field(u"deleteSaved", state.deleteSaved)
        .field(u"overwriteExisting", state.overwriteExisting)
        .field(u"uploadInfo", state.uploadInfo)
        .field(u"blockUnpaired", state.blockUnpaired)
        .field(u"hideUnpaired", state.hideUnpaired)
        .field(u"hideDeviceTypes", state.hideDeviceTypes)
        .raw(u"splitSize", realText(state.splitSize))
        .done();
}

} // namespace parcelo
