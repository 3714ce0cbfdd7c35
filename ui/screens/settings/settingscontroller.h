#pragma once

#include "core/records/settingsstate.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class StateChangeSignal;
class UiContext;

// The Settings page's state and actions: every row's value read from the settings (and
// whether a server runs), and the operations behind the rows. Actions that wait for a
// dialog or a service take the page (or dialog) item that asked, and show a snackbar or
// answer only while that item is still there; the work itself completes either way.
class SettingsController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Settings)
    QML_SINGLETON
    Q_PROPERTY(bool passwordSet READ passwordSet NOTIFY changed)
    Q_PROPERTY(bool gridView READ gridView NOTIFY changed)
    Q_PROPERTY(bool filePreviews READ filePreviews NOTIFY changed)
    Q_PROPERTY(bool deleteSaved READ deleteSaved NOTIFY changed)
    Q_PROPERTY(bool overwriteExisting READ overwriteExisting NOTIFY changed)
    Q_PROPERTY(bool uploadInfo READ uploadInfo NOTIFY changed)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
    Q_PROPERTY(int port READ port NOTIFY changed)
    Q_PROPERTY(bool hideUnpaired READ hideUnpaired NOTIFY changed)
    Q_PROPERTY(bool blockUnpaired READ blockUnpaired NOTIFY changed)
    // 0 light, 1 system, 2 dark: the selector's order.
    Q_PROPERTY(int themeIndex READ themeIndex NOTIFY changed)
    // 0 dynamic, 1 default, 2 custom.
    Q_PROPERTY(int accentKind READ accentKind NOTIFY changed)
    // The colour the swatch and the picker show: stored, else the platform's, else default.
    Q_PROPERTY(QColor accentSwatch READ accentSwatch NOTIFY changed)
    // "Dynamic color" is ticked: no colour is stored.
    Q_PROPERTY(bool dynamicColor READ dynamicColor NOTIFY changed)
    Q_PROPERTY(QString accentHex READ accentHex NOTIFY changed)
    // The accent colour picker's palette: each swatch as {main, name, shades, shadeNames},
    // colours as "#RRGGBB".
    Q_PROPERTY(QVariantList accentPalette READ accentPalette CONSTANT)
    Q_PROPERTY(bool autostart READ autostart NOTIFY changed)
    Q_PROPERTY(bool closeToTray READ closeToTray NOTIFY changed)
    Q_PROPERTY(bool desktop READ isDesktopBuild CONSTANT)
    Q_PROPERTY(bool serverRunning READ serverRunning NOTIFY changed)

public:
    explicit SettingsController(UiContext &ui);
    ~SettingsController() override;
    static SettingsController *create(QQmlEngine *qml, QJSEngine *);

    SettingsState state() const;
    bool passwordSet() const { return state().passwordHash.has_value(); }
    bool gridView() const { return state().gridView; }
    bool filePreviews() const { return state().filePreviews; }
    bool deleteSaved() const { return state().deleteSaved; }
    bool overwriteExisting() const { return state().overwriteExisting; }
    bool uploadInfo() const { return state().uploadInfo; }
    QString deviceName() const { return state().deviceName; }
    int port() const { return state().port; }
    bool hideUnpaired() const { return state().hideUnpaired; }
    bool blockUnpaired() const { return state().blockUnpaired; }
    int themeIndex() const;
    int accentKind() const;
    QColor accentSwatch() const;
    bool dynamicColor() const { return !state().primaryColor.has_value(); }
    QString accentHex() const;
    QVariantList accentPalette() const;
    bool autostart() const { return state().autostart; }
    bool closeToTray() const { return state().closeToTray; }
    bool isDesktopBuild() const;
    bool serverRunning() const;

    // One-key switches, stored at once.
    Q_INVOKABLE void setFilePreviews(bool value);
    Q_INVOKABLE void setDeleteSaved(bool value);
    Q_INVOKABLE void setOverwriteExisting(bool value);
    Q_INVOKABLE void setUploadInfo(bool value);
    Q_INVOKABLE void setHideUnpaired(bool value);
    Q_INVOKABLE void setBlockUnpaired(bool value);
    Q_INVOKABLE void setCloseToTray(bool value);
    // The Inbox grid and the send list's grid together.
    Q_INVOKABLE void setGridView(bool value);
    // index in the selector's order (light, system, dark); the window's own appearance
    // follows 500 ms later.
    Q_INVOKABLE void setThemeIndex(int index);
    Q_INVOKABLE void setAutostart(QObject *page, bool value);

    Q_INVOKABLE void editDeviceName(QObject *page);
    Q_INVOKABLE void editNetwork(QObject *page);
    Q_INVOKABLE void editPassword(QObject *page);
    Q_INVOKABLE void editAccentColor(QObject *page);
    Q_INVOKABLE void openContactPage();
    Q_INVOKABLE void openHomepage();

    // The port and discovery dialog's OK: stores the fields in order while the dialog is
    // there, then answers the port through its answer(). Returns the text to show under the
    // group field when the group is no multicast address (then nothing is stored and the
    // dialog stays), else the empty text.
    Q_INVOKABLE QString saveNetwork(QObject *dialog, const QString &portText,
        const QString &groupText, const QString &rangeText, bool multicastScan, bool mdnsScan,
        bool fullNetScan);

    // The receive password dialog's OK. The text is passed to the settings once and kept
    // nowhere; the dialog closes (its close()) when it is still there afterwards.
    Q_INVOKABLE void savePassword(
        QObject *dialog, bool lockEnabled, const QString &text, bool keepStored);

    // The accent colour: stored at once (a #RRGGBB colour), or removed.
    Q_INVOKABLE void setAccentColor(const QColor &color);
    void clearAccentColor();
    // A typed or pasted code ("2E9AA5", "#2e9aa5"): stored when it reads as a colour.
    Q_INVOKABLE bool setAccentHex(const QString &code);
    // Ticked: stores the default colour; unticked: removes the stored one.
    Q_INVOKABLE void toggleDynamicColor();
    // Cancel: stores again the colour stored when the dialog opened (none removes it).
    Q_INVOKABLE void restoreAccentColor(bool hadColor, const QColor &color);
    // The index in the palette of the swatch one of whose shades is the colour, or -1.
    Q_INVOKABLE int accentSwatchOf(const QColor &color) const;

    // Restarts the server with the given alias and port (empty / 0: the stored ones), then
    // discovery; a failure shows its text while `page` is there.
    QCoro::Task<> restartServer(
        QPointer<QObject> page, std::optional<int> port, std::optional<QString> alias);
    QCoro::Task<> runEditDeviceName(QPointer<QObject> page);
    QCoro::Task<> runEditNetwork(QPointer<QObject> page);
    QCoro::Task<> runSetAutostart(QPointer<QObject> page, bool value);
    QCoro::Task<> runSetThemeMode(ThemeMode mode);
    QCoro::Task<> runSaveNetwork(QPointer<QObject> dialog, int port, QString group,
        std::optional<int> multicastPort, QString range, bool multicastScan, bool mdnsScan,
        bool fullNetScan);

Q_SIGNALS:
    void changed();

private:
    UiContext &m_ui;
};

} // namespace parcelo
