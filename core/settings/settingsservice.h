#pragma once

#include "core/records/devicetype.h"
#include "core/records/settingsstate.h"
#include "core/state/statenotifier.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <memory>
#include <optional>

namespace parcelo {

class LanguageSwitcher;
class PersistenceService;

// The user's settings for the whole process. Every setting has one setter, which writes
// its preference key first and then publishes a changed copy of the state; watchers are
// told only when the state really changed. A failed write raises PersistenceError to the
// caller and leaves the state as it was. Setters store and publish only: restarting the
// server, applying launch at login or the window's appearance is the caller's part.
class SettingsService : public QObject, public StateNotifier<SettingsState>
{
    Q_OBJECT

public:
    // languages: switches the UI language on setLocale; may be empty (nothing to switch).
    explicit SettingsService(std::shared_ptr<PersistenceService> persistence,
        std::shared_ptr<LanguageSwitcher> languages = {}, QObject *parent = nullptr);

    // The state the stored preferences give, field by field.
    static SettingsState readState(const PersistenceService &persistence);

    QCoro::Task<> setDeviceName(QString name);
    QCoro::Task<> setPort(qint64 port); // outside 1..65535: 41284
    QCoro::Task<> setMulticastScan(bool enabled);
    QCoro::Task<> setMdnsScan(bool enabled);
    QCoro::Task<> setMulticastGroup(QString group);
    QCoro::Task<> setMulticastPort(std::optional<qint64> port); // outside 1..65535: absent
    QCoro::Task<> setFullNetScan(bool enabled);
    QCoro::Task<> setScanIpRange(std::optional<QString> range);
    QCoro::Task<> setThemeMode(ThemeMode mode);
    QCoro::Task<> setPrimaryColor(std::optional<ArgbColor> color);
    // A tag of an interface language, or absent to follow the device's language (a tag
    // that names no interface language counts as absent).
    QCoro::Task<> setLocale(std::optional<QString> localeTag);
    QCoro::Task<> setAutostart(bool enabled);
    QCoro::Task<> setCloseToTray(bool enabled);
    // Absent or empty removes the password. Only its hash is stored; it counts as a PIN
    // when it consists of the ASCII digits 0-9 only.
    QCoro::Task<> setPassword(std::optional<QString> password);
    QCoro::Task<> setFilePreviews(bool enabled);
    QCoro::Task<> setGridView(bool enabled);
    QCoro::Task<> setUploadGridView(bool enabled);
    QCoro::Task<> setDeleteSaved(bool enabled);
    QCoro::Task<> setOverwriteExisting(bool enabled);
    QCoro::Task<> setUploadInfo(bool enabled);
    QCoro::Task<> setBlockUnpaired(bool enabled);
    QCoro::Task<> setHideUnpaired(bool enabled);
    QCoro::Task<> setHideDeviceTypes(QList<DeviceType> types);

private:
    template <typename Change> void publish(Change change)
    {
        SettingsState next = state();
        change(next);
        setState(std::move(next));
    }
    // The one step of every setter: the field's row (settingstable.h) corrects the argument,
    // writes its key, then the state takes the value. Defined in the .cpp, its only user.
    template <auto Field, typename Argument> void store(Argument argument);

    std::shared_ptr<PersistenceService> m_persistence;
    std::shared_ptr<LanguageSwitcher> m_languages;
};

// True when the text is one or more ASCII digits and nothing else.
bool isPin(const QString &text);

// Bit i set for each type of index i.
qint64 deviceTypeMask(const QList<DeviceType> &types);

} // namespace parcelo
