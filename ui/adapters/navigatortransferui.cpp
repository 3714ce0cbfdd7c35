/*
 * Turns requests from the transfer services into snackbars, sheets and dialogs on the attached UI.
 * Until attach supplies the UiContext, and while its navigator is not mounted, notices are dropped
 * and the prompts that check isViewPresent finish at once with false or nullopt. Wording is built
 * per call from the catalogue current at that moment, so a language change needs no update here.
 * Raising the window goes through the shell, which is held apart from the UI and may be absent.
 */
#include "ui/adapters/navigatortransferui.h"

#include "i18n/localescope.h"
#include "transfer/pairing/pairingservice.h"
#include "ui/adapters/noticetexts.h"
#include "ui/adapters/windowdesktopshell.h"
#include "ui/context/uicontext.h"
#include "ui/screens/devices/pairingprompts.h"
#include "ui/screens/send/sendprompts.h"
#include "ui/shell/dialogs/shareddialogs.h"
#include "ui/shell/navigation/navigator.h"
#include "ui/shell/text/peertext.h"

namespace parcelo {

NavigatorTransferUi::NavigatorTransferUi(WindowDesktopShell *shell)
    : m_shell(shell)
{
}

void NavigatorTransferUi::attach(UiContext &ui)
{
    m_ui = &ui;
}

// Dereferences m_ui without a check, so call it only after isViewPresent has returned true.
TextCatalogPtr NavigatorTransferUi::texts() const
{
    return m_ui->localeScope().catalog();
}

bool NavigatorTransferUi::isViewPresent() const
{
    return m_ui && m_ui->navigator().isMounted();
}

void NavigatorTransferUi::showNotice(TransferNotice notice)
{
    if (!isViewPresent())
        return;
    Navigator &navigator = m_ui->navigator();
    const QString text = noticeText(notice, *texts());
    // This kind alone carries an action. The snack bar may outlive this object, so its callback
    // holds a QPointer and does nothing once the object is gone.
    if (notice.kind == TransferNoticeKind::noFilesSelected) {
        QPointer<NavigatorTransferUi> self(this);
        navigator.showInfoSnackBar(text, SnackBarAction {texts()->common().add(), [self] {
                                                             if (self)
                                                                 self->openAddFiles();
                                                         }});
    } else if (notice.isError()) {
        navigator.showErrorSnackBar(text);
    } else {
        navigator.showInfoSnackBar(text);
    }
}

// An empty sessionId reaches the sheet as nullopt, not as an empty string.
QCoro::Task<bool> NavigatorTransferUi::confirmCancelTransfer(QString alias, QString sessionId)
{
    if (!isViewPresent())
        co_return false;
    // Named first: g++ 12 destroys a conditional's temporary in a co_await twice.
    std::optional<QString> session;
    if (!sessionId.isEmpty())
        session = sessionId;
    co_return co_await showCancelTransferSheet(&m_ui->navigator(), alias, std::move(session));
}

// The first prompt names the locked device; a repeat passes !firstPrompt as true and shows the
// wrong-password text instead.
QCoro::Task<std::optional<QString>> NavigatorTransferUi::askPassword(
    QString deviceName, bool firstPrompt, bool pinMode)
{
    if (!isViewPresent())
        co_return std::nullopt;
    const QString message = passwordPromptText(deviceName, firstPrompt, *texts());
    co_return co_await showPinEntryDialog(&m_ui->navigator(), message, !firstPrompt, pinMode);
}

// Two names "a" and "b" reach the dialog as "a\nb"; an empty list becomes nullopt. A nullopt
// result also covers the case where there was no view to ask on.
QCoro::Task<std::optional<bool>> NavigatorTransferUi::askOverwrite(QStringList clashingNames)
{
    if (!isViewPresent())
        co_return std::nullopt;
    // Named first: g++ 12 destroys a conditional's temporary in a co_await twice.
    std::optional<QString> names;
    if (!clashingNames.isEmpty())
        names = joinPeerTexts(clashingNames, QStringLiteral("\n"));
    co_return co_await showOverwriteFilesDialog(&m_ui->navigator(), std::move(names));
}

QCoro::Task<bool> NavigatorTransferUi::showUploadResult(
    QString alias, int finishedCount, int failedCount, qint64 totalBytes, qint64 durationMs)
{
    if (!isViewPresent())
        co_return false;
    co_return co_await parcelo::showUploadResult(
        *m_ui, alias, finishedCount, failedCount, totalBytes, durationMs);
}

void NavigatorTransferUi::openAddFiles()
{
    if (isViewPresent())
        parcelo::openAddFiles(*m_ui);
}

QCoro::Task<bool> NavigatorTransferUi::confirmPairingRequest(QString alias)
{
    if (!isViewPresent())
        co_return false;
    // Kept as a local so that the three strings stay alive in the coroutine frame while the sheet
    // is open.
    const PairingConfirmTexts sheet = pairingConfirmTexts(alias, *texts());
    co_return co_await showNoticeSheet(
        &m_ui->navigator(), sheet.title, sheet.message, sheet.action, false);
}

void NavigatorTransferUi::bringWindowForward()
{
    // The returned task can be dropped: showAppWindow never suspends, so its work is finished when
    // the call returns.
    if (m_shell && !m_shell->isWindowInFront())
        m_shell->showAppWindow();
}

QCoro::Task<> NavigatorTransferUi::showPairingRequestPage(FavoriteDevice candidate)
{
    // Tests the attached UI alone, not whether the navigator is mounted. The service is told "no"
    // explicitly, because here the answer goes to it and not into the task's result.
    if (!m_ui) {
        // No window to ask on: nobody can approve.
        if (m_pairing)
            m_pairing->answerPairingRequest(false);
        co_return;
    }
    co_await parcelo::showPairingRequestPage(*m_ui, std::move(candidate));
}

void NavigatorTransferUi::showUploadStarted(const QString &deviceName)
{
    if (isViewPresent())
        m_ui->navigator().showInfoSnackBar(uploadStartedText(deviceName, *texts()));
}

void NavigatorTransferUi::showUploadCanceled(const QString &senderAlias)
{
    if (isViewPresent())
        m_ui->navigator().showInfoSnackBar(uploadCanceledByText(senderAlias, *texts()));
}

void NavigatorTransferUi::showFilesReceived(const QString &senderAlias, int count)
{
    if (isViewPresent())
        m_ui->navigator().showInfoSnackBar(filesReceivedText(senderAlias, count, *texts()));
}

} // namespace parcelo
