/*
 * Completes the prompts from preset fields, so that no coroutine here waits for a person. Output
 * goes through print(), which keeps it in order with the console log. Password answers are used up
 * one by one, while the overwrite and pairing answers stay the same for the whole run.
 */
#include "scriptedui.h"

#include "core/log/consoleflush.h"
#include "transfer/pairing/pairingservice.h"

#include <cstdio>

namespace parcelo {

void ScriptedUi::print(const QString &line)
{
    flushConsoleLog(); // the log lines before this one come first
    std::fprintf(stdout, "PEER %s\n", line.toUtf8().constData());
    // Standard output is fully buffered when it goes to a pipe. Without the flush, a test reading
    // it would see the line late or only at exit.
    std::fflush(stdout);
}

void ScriptedUi::showNotice(TransferNotice notice)
{
    print(QStringLiteral("notice ") + englishText(notice));
}

QCoro::Task<bool> ScriptedUi::confirmCancelTransfer(QString, QString)
{
    co_return true;
}

QCoro::Task<std::optional<QString>> ScriptedUi::askPassword(QString, bool firstPrompt, bool pinMode)
{
    const auto text = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    print(QStringLiteral("prompt password first=") + text(firstPrompt) + QStringLiteral(" pin=")
        + text(pinMode));
    // When the answers have run out, the prompt is left without one, so a repeated prompt cannot
    // go on forever with the same password.
    if (passwords.empty())
        co_return std::nullopt;
    QString next = passwords.front();
    passwords.pop_front();
    co_return next;
}

QCoro::Task<std::optional<bool>> ScriptedUi::askOverwrite(QStringList clashingNames)
{
    print(QStringLiteral("prompt overwrite ") + clashingNames.join(u','));
    co_return overwrite;
}

QCoro::Task<bool> ScriptedUi::showUploadResult(
    QString alias, int finished, int failed, qint64 totalBytes, qint64 durationMs)
{
    print(QStringLiteral("result %1 finished=%2 failed=%3 bytes=%4 ms=%5")
              .arg(alias)
              .arg(finished)
              .arg(failed)
              .arg(totalBytes)
              .arg(durationMs));
    co_return false;
}

QCoro::Task<bool> ScriptedUi::confirmPairingRequest(QString)
{
    co_return true;
}

// Needs the service given through setPairingService(): without it the request is printed but
// neither approved nor refused. Approval is awaited, so this task ends only after approve() has.
QCoro::Task<> ScriptedUi::showPairingRequestPage(FavoriteDevice candidate)
{
    print(QStringLiteral("pairing-request ") + candidate.fingerprint);
    if (approvePairing && pairing)
        co_await pairing->approve(candidate);
    else if (pairing)
        pairing->answerPairingRequest(false);
}

void ScriptedUi::showUploadStarted(const QString &deviceName)
{
    print(QStringLiteral("notice ") + deviceName + QStringLiteral(": Upload started"));
}

void ScriptedUi::showUploadCanceled(const QString &senderAlias)
{
    print(QStringLiteral("notice ") + senderAlias + QStringLiteral(": Upload canceled"));
}

void ScriptedUi::showFilesReceived(const QString &senderAlias, int count)
{
    print(QStringLiteral("received %1 %2").arg(senderAlias).arg(count));
}

} // namespace parcelo
