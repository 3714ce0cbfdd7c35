/*
 * Answers the transfer code's questions when nobody can be asked. Each prompt is logged and
 * completes at once with the cautious answer: false for confirmations, no value for dismissed
 * prompts. Notifications become log lines. A pairing request needs more than a return value, so
 * its refusal is handed to the pairing service. Device names pass through escapeForLog() before
 * they reach the log.
 */
#include "app/headlesstransferui.h"

#include "core/log/logger.h"
#include "transfer/pairing/pairingservice.h"

namespace parcelo {

namespace {

const Logger &shellLogger()
{
    static const Logger logger(QStringLiteral("Shell"));
    return logger;
}

} // namespace

void HeadlessTransferUi::showNotice(TransferNotice notice)
{
    shellLogger().info(QStringLiteral("Notice: %1").arg(escapeForLog(englishText(notice))));
}

QCoro::Task<bool> HeadlessTransferUi::confirmCancelTransfer(QString alias, QString)
{
    shellLogger().info(
        QStringLiteral("Cancel of the transfer with %1 not confirmed: no screen to ask on")
            .arg(escapeForLog(alias)));
    // False means not confirmed, so the transfer is not cancelled on the strength of an unanswered
    // question.
    co_return false;
}

QCoro::Task<std::optional<QString>> HeadlessTransferUi::askPassword(
    QString deviceName, bool, bool pinMode)
{
    // The two-argument form of arg() fills both places in one pass, so a "%1" inside the device
    // name is not replaced. The pinMode flag affects just the wording.
    shellLogger().info(QStringLiteral("%1 prompt for %2 dismissed: no screen to ask on")
                           .arg(pinMode ? QStringLiteral("PIN") : QStringLiteral("Password"),
                               escapeForLog(deviceName)));
    // No value means dismissed, which stays distinct from an empty password.
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> HeadlessTransferUi::askOverwrite(QStringList clashingNames)
{
    shellLogger().info(
        QStringLiteral("Overwrite prompt for %1 file(s) dismissed: no screen to ask on")
            .arg(clashingNames.size()));
    // No value is neither overwrite (true) nor a refusal (false): the question was left
    // unanswered.
    co_return std::nullopt;
}

QCoro::Task<bool> HeadlessTransferUi::showUploadResult(
    QString alias, int finishedCount, int failedCount, qint64 totalBytes, qint64 durationMs)
{
    shellLogger().info(QStringLiteral("Sent to %1: %2 finished, %3 failed, %4 bytes in %5 ms")
                           .arg(escapeForLog(alias))
                           .arg(finishedCount)
                           .arg(failedCount)
                           .arg(totalBytes)
                           .arg(durationMs));
    co_return false;
}

void HeadlessTransferUi::openAddFiles()
{
    shellLogger().info(QStringLiteral("File picker: none in this build"));
}

QCoro::Task<bool> HeadlessTransferUi::confirmPairingRequest(QString alias)
{
    shellLogger().info(QStringLiteral("Pairing with %1 not confirmed: no screen to ask on")
                           .arg(escapeForLog(alias)));
    co_return false;
}

void HeadlessTransferUi::bringWindowForward()
{
    shellLogger().fine(QStringLiteral("Bring window forward: none in this build"));
}

QCoro::Task<> HeadlessTransferUi::showPairingRequestPage(FavoriteDevice candidate)
{
    shellLogger().info(QStringLiteral("Pairing request from %1 declined: no screen to ask on")
                           .arg(escapeForLog(candidate.alias)));
    // This page returns no answer to its caller, so the refusal goes through the pairing service.
    // Without a service set, the request is only logged.
    if (m_pairing)
        m_pairing->answerPairingRequest(false);
    co_return;
}

void HeadlessTransferUi::showUploadStarted(const QString &deviceName)
{
    shellLogger().info(QStringLiteral("%1: Upload started").arg(escapeForLog(deviceName)));
}

void HeadlessTransferUi::showUploadCanceled(const QString &senderAlias)
{
    shellLogger().info(QStringLiteral("%1: Upload canceled").arg(escapeForLog(senderAlias)));
}

void HeadlessTransferUi::showFilesReceived(const QString &senderAlias, int count)
{
    // The count is logged as given, with no separate wording for a single file.
    shellLogger().info(
        QStringLiteral("%1: Uploaded %2 files").arg(escapeForLog(senderAlias)).arg(count));
}

} // namespace parcelo
