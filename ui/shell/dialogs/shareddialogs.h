#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

namespace parcelo {

class Navigator;
class RouteHandle;

// The shared dialogs and sheets, opened on the navigator and awaited from C++. Each
// answers nothing when it was closed without an answer or the window is not there.

// A sheet with one action; true only when the action was pressed.
QCoro::Task<bool> showNoticeSheet(
    QPointer<Navigator> navigator, QString title, QString message, QString actionLabel, bool error);
// "OK" true, "Cancel" false.
QCoro::Task<std::optional<bool>> showConfirmDialog(
    QPointer<Navigator> navigator, QString title, QString text);
// "Yes" true, "No" false, "Cancel" nothing. names: one per line, or none.
QCoro::Task<std::optional<bool>> showOverwriteFilesDialog(
    QPointer<Navigator> navigator, std::optional<QString> names);
// true when "Cancel Upload" was pressed; titled with the peer's name (on one line,
// bounded). sessionId: the send session, or none for the incoming transfer; the sheet
// closes by itself when that transfer ends.
QCoro::Task<bool> showCancelTransferSheet(
    QPointer<Navigator> navigator, QString peerName, std::optional<QString> sessionId);
// The entered text without surrounding white space.
QCoro::Task<std::optional<QString>> showTextInputDialog(
    QPointer<Navigator> navigator, QString title, QString initialText);
// The entered text exactly as typed.
QCoro::Task<std::optional<QString>> showPinEntryDialog(
    QPointer<Navigator> navigator, QString message, bool error, bool pin);
// A busy indicator the user cannot close; close it through the handle (requestClose).
RouteHandle *showBusyDialog(Navigator &navigator);

} // namespace parcelo
