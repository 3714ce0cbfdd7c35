#pragma once

#include "transfer/transferui.h"

namespace parcelo {

// The transfer prompts of a build without screens: nobody can answer, so a pairing
// request is declined and every password, overwrite or cancel prompt counts as
// dismissed. Each is logged at INFO on "Shell" so the refusal is visible on the console.
class HeadlessTransferUi final : public TransferUi
{
public:
    void setPairingService(PairingService *pairing) override { m_pairing = pairing; }

    // Prompts run and are declined; there is no navigator, but a present view keeps the
    // services from waiting for one.
    bool isViewPresent() const override { return true; }
    void showNotice(TransferNotice notice) override;

    QCoro::Task<bool> confirmCancelTransfer(QString alias, QString sessionId) override;
    QCoro::Task<std::optional<QString>> askPassword(
        QString deviceName, bool firstPrompt, bool pinMode) override;
    QCoro::Task<std::optional<bool>> askOverwrite(QStringList clashingNames) override;
    QCoro::Task<bool> showUploadResult(QString alias, int finishedCount, int failedCount,
        qint64 totalBytes, qint64 durationMs) override;
    void openAddFiles() override;

    QCoro::Task<bool> confirmPairingRequest(QString alias) override;
    void bringWindowForward() override;
    QCoro::Task<> showPairingRequestPage(FavoriteDevice candidate) override;

    void showUploadStarted(const QString &deviceName) override;
    void showUploadCanceled(const QString &senderAlias) override;
    void showFilesReceived(const QString &senderAlias, int count) override;

private:
    PairingService *m_pairing = nullptr;
};

} // namespace parcelo
