#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

namespace parcelo {

class UiContext;

// What sending shows that belongs to the Send tab.

// The result sheet after an upload; true when the user asks to clear the sent selection.
QCoro::Task<bool> showUploadResult(UiContext &ui, QString alias, int finishedCount, int failedCount,
    qint64 totalBytes, qint64 durationMs);

// The Add buttons and the "Add" action of the "No files selected" notice: the desktop's
// file picker for one or more files; the chosen files join the selection.
void openAddFiles(UiContext &ui);

// Files and folders dropped on the window: each URL read (an item that does not answer
// within 10 s is dropped), folders listed off the event loop, everything added to the
// selection, then the routes over the home screen closed (those kept on popToHome stay:
// a pairing request waiting for its answer) and the Send tab shown.
QCoro::Task<> handleDroppedFiles(UiContext &ui, QList<QUrl> urls);

// The part after the reading: the URIs as paths (folders listed), added, the Send tab shown.
QCoro::Task<> addDroppedUris(UiContext &ui, QStringList uris);

} // namespace parcelo
