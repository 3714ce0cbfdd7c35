#pragma once

#include "ui/screens/send/senddevicemodel.h"
#include "ui/screens/send/sendviewstate.h"
#include "ui/shell/transfer/transferprogressinfo.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class StateChangeSignal;
class UiContext;

// The Send tab's state for QML: the derived SendViewState (recomputed only when the
// selection, the nearby devices, the paired devices or one of its four settings change),
// the two device lists with their uploads, and the actions of the tab.
class SendController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Send)
    QML_SINGLETON
    Q_PROPERTY(parcelo::SendDeviceModel *visibleDevices READ visibleDevices CONSTANT)
    Q_PROPERTY(parcelo::SendDeviceModel *hiddenDevices READ hiddenDevices CONSTANT)
    Q_PROPERTY(bool scanning READ isScanning NOTIFY viewChanged)
    Q_PROPERTY(bool filePreviews READ filePreviews NOTIFY viewChanged)
    Q_PROPERTY(bool uploadGridView READ uploadGridView NOTIFY viewChanged)
    Q_PROPERTY(QList<int> hiddenDeviceTypes READ hiddenDeviceTypes NOTIFY viewChanged)
    Q_PROPERTY(int fileCount READ fileCount NOTIFY filesChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY filesChanged)

public:
    explicit SendController(UiContext &ui);
    ~SendController() override;
    static SendController *create(QQmlEngine *qml, QJSEngine *);

    const SendViewState &view() const { return m_view; }
    // How often the view was derived (a change of another setting does not count).
    int derivations() const { return m_derivations; }

    SendDeviceModel *visibleDevices() { return &m_visible; }
    SendDeviceModel *hiddenDevices() { return &m_hidden; }
    bool isScanning() const { return m_view.scanningNow; }
    bool filePreviews() const { return m_view.filePreviews; }
    bool uploadGridView() const { return m_view.uploadGridView; }
    QList<int> hiddenDeviceTypes() const;
    int fileCount() const { return int(m_view.files.size()); }
    qint64 totalBytes() const { return m_totalBytes; }

    // The tap on a device row: the send service starts a transfer, a pairing, or offers
    // to cancel the running transfer.
    Q_INVOKABLE void tapDevice(const QString &ip);
    Q_INVOKABLE void removeFile(int index);
    Q_INVOKABLE void clearFiles();
    // Opens a selected file with the desktop's default application.
    Q_INVOKABLE void openFile(int index);
    // The Add buttons: the desktop's file picker.
    Q_INVOKABLE void addFiles();
    // Files and folders dropped on the window join the selection (handleDroppedFiles).
    Q_INVOKABLE void handleDrop(const QList<QUrl> &urls);
    Q_INVOKABLE void setUploadGridView(bool grid);
    // The filter menu: hides a shown kind, shows a hidden one, and stores the whole list.
    Q_INVOKABLE void toggleDeviceType(int type);
    // Opens the guide page in the browser.
    Q_INVOKABLE void openHelp();

    // Layout rules of the selected-files panel (see sendrules.h).
    Q_INVOKABLE int stripSlots(double width) const;
    Q_INVOKABLE int gridColumns(double width) const;
    Q_INVOKABLE int shownFiles(int pages, bool grid, double gridWidth) const;
    Q_INVOKABLE int hiddenFiles(int pages, bool expanded, bool grid, double gridWidth) const;
    // The result sheet's statistics: "Size: …\nTime: …\nSpeed: …/s" (texts of the language).
    Q_INVOKABLE QString uploadStatsText(qint64 totalBytes, qint64 durationMs) const;

Q_SIGNALS:
    void viewChanged();
    void filesChanged();

private:
    void derive();
    void updateProgress();

    UiContext &m_ui;
    SendViewState m_view;
    SendSettings m_settings;
    qint64 m_totalBytes = 0;
    int m_derivations = 0;
    SendDeviceModel m_visible;
    SendDeviceModel m_hidden;
};

} // namespace parcelo
