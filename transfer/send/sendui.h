#pragma once

#include "transfer/send/transfernotice.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace parcelo {

// What sending asks of the screens. Everything is shown on the root navigator; while it is
// not mounted (isViewPresent false) the services skip notices and count prompts as
// dismissed. The UI implements it with the current language's texts; tests fake it.
class SendUi
{
public:
    virtual ~SendUi() = default;

    virtual bool isViewPresent() const = 0;
    virtual void showNotice(TransferNotice notice) = 0;

    // The cancel sheet of a running session; true when the user confirms.
    virtual QCoro::Task<bool> confirmCancelTransfer(QString alias, QString sessionId) = 0;
    // The PIN or password prompt after a 423: "{device} is locked" on the first prompt,
    // "Incorrect password. Try again." (as an error) afterwards. Nothing when dismissed.
    virtual QCoro::Task<std::optional<QString>> askPassword(
        QString deviceName, bool firstPrompt, bool pinMode)
        = 0;
    // The overwrite prompt after a 428 with the clashing names. Nothing when dismissed.
    virtual QCoro::Task<std::optional<bool>> askOverwrite(QStringList clashingNames) = 0;
    // The result sheet; true when the user asks to clear the sent selection.
    virtual QCoro::Task<bool> showUploadResult(
        QString alias, int finishedCount, int failedCount, qint64 totalBytes, qint64 durationMs)
        = 0;
    // The action of the "No files selected" notice: the file picker on desktop.
    virtual void openAddFiles() = 0;
};

} // namespace parcelo
