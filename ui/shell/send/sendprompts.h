#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

namespace parcelo {

class UiContext;

// What sending shows that belongs to the Send tab. Until its screens exist: the result is
// logged and keeps the selection, "Add" only logs, and a drop takes the plain files.

// The result sheet after an upload; true when the user asks to clear the sent selection.
QCoro::Task<bool> showUploadResult(UiContext &ui, QString alias, int finishedCount, int failedCount,
    qint64 totalBytes, qint64 durationMs);

// The "Add" action of the "No files selected" notice: the file picker.
void openAddFiles(UiContext &ui);

// Files dropped on the window (local file URLs): into the selection, then the Send tab.
QCoro::Task<> handleDroppedFiles(UiContext &ui, QList<QUrl> urls);

} // namespace parcelo
