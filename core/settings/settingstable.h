#pragma once

#include "core/persistence/persistenceservice.h"
#include "core/persistence/preferencekeys.h"
#include "core/persistence/preferencesstore.h"
#include "core/records/settingsstate.h"
#include "core/settings/localetags.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace parcelo {

// How one setting is kept in the preferences: its key, its field of SettingsState, what
// a missing or out-of-range value reads as, and how a setter's argument is corrected before
// it is stored. Each kind of stored value has one row type; every row reads with
// read(store, fields read so far) and writes with write(store, value) (an absent optional
// removes the key), and accept(argument) gives the value a setter stores.

struct BoolSetting
{
    const char *key;
    bool SettingsState::*field;
    bool fallback;
    // When set, a missing key reads as this (earlier) field's value instead of fallback.
    bool SettingsState::*fallbackField = nullptr;

    bool read(const PreferencesStore &store, const SettingsState &earlier) const
    {
        return store.getBool(QLatin1String(key))
            .value_or(fallbackField ? earlier.*fallbackField : fallback);
    }
    void write(PreferencesStore &store, bool value) const
    {
        store.setBool(QLatin1String(key), value);
    }
    bool accept(bool value) const { return value; }
};

struct TextSetting
{
    const char *key;
    QString SettingsState::*field;
    const char *fallback;

    QString read(const PreferencesStore &store, const SettingsState &) const
    {
        return store.getString(QLatin1String(key)).value_or(QString::fromLatin1(fallback));
    }
    void write(PreferencesStore &store, const QString &value) const
    {
        store.setString(QLatin1String(key), value);
    }
    QString accept(QString value) const { return value; }
};

struct OptionalTextSetting
{
    const char *key;
    std::optional<QString> SettingsState::*field;
    // When set, a text it refuses reads, and is stored, as absent.
    bool (*isAccepted)(const QString &) = nullptr;

    std::optional<QString> read(const PreferencesStore &store, const SettingsState &) const
    {
        return accept(store.getString(QLatin1String(key)));
    }
    void write(PreferencesStore &store, const std::optional<QString> &value) const
    {
        if (value)
            store.setString(QLatin1String(key), *value);
        else
            store.remove(QLatin1String(key));
    }
    std::optional<QString> accept(std::optional<QString> value) const
    {
        if (value && isAccepted && !isAccepted(*value))
            return std::nullopt;
        return value;
    }
};

// A TCP or UDP port: outside 1..65535 reads, and is stored, as the fallback.
struct PortSetting
{
    const char *key;
    int SettingsState::*field;
    int fallback;

    int read(const PreferencesStore &store, const SettingsState &) const
    {
        return accept(store.getInt(QLatin1String(key)).value_or(fallback));
    }
    void write(PreferencesStore &store, int value) const
    {
        store.setInt(QLatin1String(key), value);
    }
    int accept(qint64 value) const { return isValidPort(value) ? int(value) : fallback; }
};

// An optional port: outside 1..65535 reads, and is stored, as absent.
struct OptionalPortSetting
{
    const char *key;
    std::optional<int> SettingsState::*field;

    std::optional<int> read(const PreferencesStore &store, const SettingsState &) const
    {
        return accept(store.getInt(QLatin1String(key)));
    }
    void write(PreferencesStore &store, const std::optional<int> &value) const
    {
        if (value)
            store.setInt(QLatin1String(key), *value);
        else
            store.remove(QLatin1String(key));
    }
    std::optional<int> accept(std::optional<qint64> value) const
    {
        if (value && isValidPort(*value))
            return int(*value);
        return std::nullopt;
    }
};

// Stored by its name; any other text reads as the fallback.
struct ThemeModeSetting
{
    const char *key;
    ThemeMode SettingsState::*field;
    ThemeMode fallback;

    ThemeMode read(const PreferencesStore &store, const SettingsState &) const
    {
        const auto name = store.getString(QLatin1String(key));
        return name ? themeModeFromName(*name).value_or(fallback) : fallback;
    }
    void write(PreferencesStore &store, ThemeMode value) const
    {
        store.setString(QLatin1String(key), themeModeName(value));
    }
    ThemeMode accept(ThemeMode value) const { return value; }
};

// Stored as its 32-bit ARGB integer.
struct ColorSetting
{
    const char *key;
    std::optional<ArgbColor> SettingsState::*field;

    std::optional<ArgbColor> read(const PreferencesStore &store, const SettingsState &) const
    {
        const auto value = store.getInt(QLatin1String(key));
        return value ? std::optional(ArgbColor::fromStored(*value)) : std::nullopt;
    }
    void write(PreferencesStore &store, const std::optional<ArgbColor> &value) const
    {
        if (value)
            store.setInt(QLatin1String(key), value->argb);
        else
            store.remove(QLatin1String(key));
    }
    std::optional<ArgbColor> accept(std::optional<ArgbColor> value) const { return value; }
};

struct IntegerSetting
{
    const char *key;
    qint64 SettingsState::*field;
    qint64 fallback;

    qint64 read(const PreferencesStore &store, const SettingsState &) const
    {
        return store.getInt(QLatin1String(key)).value_or(fallback);
    }
    void write(PreferencesStore &store, qint64 value) const
    {
        store.setInt(QLatin1String(key), value);
    }
    qint64 accept(qint64 value) const { return value; }
};

struct RealSetting
{
    const char *key;
    double SettingsState::*field;
    double fallback;

    double read(const PreferencesStore &store, const SettingsState &) const
    {
        return store.getDouble(QLatin1String(key)).value_or(fallback);
    }
    void write(PreferencesStore &store, double value) const
    {
        store.setDouble(QLatin1String(key), value);
    }
    double accept(double value) const { return value; }
};

// Every setting, in the order of SettingsState's fields (a row may read the fields before
// it). Adding a setting: its field in SettingsState, its row here, and its setter in
// SettingsService, which is one line.
inline constexpr auto kSettingsTable = std::make_tuple(
    TextSetting {prefkeys::kAlias, &SettingsState::deviceName, kFallbackDeviceAlias},
    PortSetting {prefkeys::kPort, &SettingsState::port, kDefaultPort},
    BoolSetting {prefkeys::kMulticastScan, &SettingsState::multicastScan, true},
    BoolSetting {prefkeys::kMdnsScan, &SettingsState::mdnsScan, true},
    TextSetting {prefkeys::kMulticastGroup, &SettingsState::multicastGroup, kDefaultMulticastGroup},
    OptionalPortSetting {prefkeys::kMulticastPort, &SettingsState::multicastPort},
    BoolSetting {prefkeys::kFullNetScan, &SettingsState::fullNetScan, true},
    OptionalTextSetting {prefkeys::kScanIpRange, &SettingsState::scanIpRange},
    ThemeModeSetting {prefkeys::kThemeMode, &SettingsState::themeMode, ThemeMode::system},
    ColorSetting {prefkeys::kPrimaryColor, &SettingsState::primaryColor},
    OptionalTextSetting {prefkeys::kLocale, &SettingsState::locale, &isInterfaceLanguageTag},
    BoolSetting {prefkeys::kAutostart, &SettingsState::autostart, false},
    BoolSetting {prefkeys::kCloseToTray, &SettingsState::closeToTray, true},
    OptionalTextSetting {prefkeys::kPasswordHash, &SettingsState::passwordHash},
    BoolSetting {prefkeys::kPasswordNum, &SettingsState::passwordNum, false},
    BoolSetting {prefkeys::kFilePreviews, &SettingsState::filePreviews, true},
    BoolSetting {prefkeys::kGridView, &SettingsState::gridView, true},
    BoolSetting {
        prefkeys::kUploadGridView, &SettingsState::uploadGridView, true, &SettingsState::gridView},
    BoolSetting {prefkeys::kDeleteSaved, &SettingsState::deleteSaved, false},
    BoolSetting {prefkeys::kOverwriteExisting, &SettingsState::overwriteExisting, false},
    BoolSetting {prefkeys::kUploadInfo, &SettingsState::uploadInfo, true},
    BoolSetting {prefkeys::kBlockUnpaired, &SettingsState::blockUnpaired, false},
    BoolSetting {prefkeys::kHideUnpaired, &SettingsState::hideUnpaired, false},
    IntegerSetting {prefkeys::kHideDeviceTypes, &SettingsState::hideDeviceTypes, 0},
    RealSetting {prefkeys::kSplitSize, &SettingsState::splitSize, kDefaultSplitSize});

namespace detail {

template <auto Field, typename Row> constexpr bool isRowOf(const Row &row)
{
    if constexpr (std::is_same_v<std::remove_cv_t<decltype(Row::field)>, decltype(Field)>)
        return row.field == Field;
    else
        return false;
}

template <auto Field, std::size_t... I> constexpr std::size_t rowIndex(std::index_sequence<I...>)
{
    std::size_t found = sizeof...(I);
    ((isRowOf<Field>(std::get<I>(kSettingsTable)) ? (found = I, true) : false) || ...);
    return found;
}

} // namespace detail

// The row of a field, found when compiling: settingRow<&SettingsState::port>().
template <auto Field> constexpr const auto &settingRow()
{
    constexpr std::size_t index = detail::rowIndex<Field>(
        std::make_index_sequence<std::tuple_size_v<decltype(kSettingsTable)>>());
    static_assert(index < std::tuple_size_v<decltype(kSettingsTable)>, "no row for this field");
    return std::get<index>(kSettingsTable);
}

// The settings the store holds, row by row in table order.
inline SettingsState readSettings(const PreferencesStore &store)
{
    SettingsState state;
    std::apply([&](const auto &...row) { ((state.*row.field = row.read(store, state)), ...); },
        kSettingsTable);
    return state;
}

} // namespace parcelo
