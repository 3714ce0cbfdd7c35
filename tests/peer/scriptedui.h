#pragma once

#include "transfer/transferui.h"

#include <QStringList>
#include <deque>
#include <optional>

namespace parcelo {

class PairingService;

// Every prompt of the screens answered from the command line; every notice printed as
// one "PEER ..." line on standard output for the test that drives this process.
class ScriptedUi : public TransferUi
{
public:
    void setPairingService(PairingService *service) override { pairing = service; }

    bool approvePairing = true;
    std::deque<QString> passwords; // answers to successive PIN prompts
    std::optional<bool> overwrite; // answer to the overwrite prompt
    PairingService *pairing = nullptr;

    static void print(const QString &line);

    bool isViewPresent() const override { return true; }
    void showNotice(TransferNotice notice) override;
    QCoro::Task<bool> confirmCancelTransfer(QString alias, QString sessionId) override;
    QCoro::Task<std::optional<QString>> askPassword(
        QString deviceName, bool firstPrompt, bool pinMode) override;
    QCoro::Task<std::optional<bool>> askOverwrite(QStringList clashingNames) override;
    QCoro::Task<bool> showUploadResult(QString alias, int finishedCount, int failedCount,
        qint64 totalBytes, qint64 durationMs) override;
    void openAddFiles() override { }

    QCoro::Task<bool> confirmPairingRequest(QString alias) override;
    void bringWindowForward() override { }
    QCoro::Task<> showPairingRequestPage(FavoriteDevice candidate) override;

    void showUploadStarted(const QString &deviceName) override;
    void showUploadCanceled(const QString &senderAlias) override;
    void showFilesReceived(const QString &senderAlias, int count) override;
};

} // namespace parcelo
