#pragma once

#include "i18n/textcatalog.h"
#include "transfer/transferui.h"

#include <QObject>
#include <QPointer>

namespace parcelo {

class UiContext;
class WindowDesktopShell;

// The transfer services' prompts and notices on the window's navigator, in the current
// language. Made before the state container (which hands it to the services) and attached
// to the UI once the window exists; until then, and while the window is gone, nothing is
// shown and every prompt answers nothing.
class NavigatorTransferUi final : public QObject, public TransferUi
{
    Q_OBJECT

public:
    explicit NavigatorTransferUi(WindowDesktopShell *shell = nullptr);

    void attach(UiContext &ui);
    void setPairingService(PairingService *pairing) override { m_pairing = pairing; }

    bool isViewPresent() const override;
    void showNotice(TransferNotice notice) override;

    QCoro::Task<bool> confirmCancelTransfer(QString alias, QString sessionId) override;
    QCoro::Task<std::optional<QString>> askPassword(
        QString deviceName, bool firstPrompt, bool pinMode) override;
    QCoro::Task<std::optional<bool>> askOverwrite(QStringList clashingNames) override;
    // The Send tab's result sheet (send/sendprompts.h).
    QCoro::Task<bool> showUploadResult(QString alias, int finishedCount, int failedCount,
        qint64 totalBytes, qint64 durationMs) override;
    // "Add" of the "No files selected" notice (send/sendprompts.h).
    void openAddFiles() override;

    QCoro::Task<bool> confirmPairingRequest(QString alias) override;
    void bringWindowForward() override;
    // The pairing request page (devices/pairingprompts.h).
    QCoro::Task<> showPairingRequestPage(FavoriteDevice candidate) override;

    void showUploadStarted(const QString &deviceName) override;
    void showUploadCanceled(const QString &senderAlias) override;
    void showFilesReceived(const QString &senderAlias, int count) override;

private:
    TextCatalogPtr texts() const;

    QPointer<UiContext> m_ui;
    QPointer<WindowDesktopShell> m_shell;
    PairingService *m_pairing = nullptr;
};

} // namespace parcelo
