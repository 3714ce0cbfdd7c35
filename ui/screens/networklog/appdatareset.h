#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

namespace parcelo {

struct UiServices;

// Whether a folder of the program's own may be deleted by the reset.
enum class ResetFolderVerdict {
    Delete, // a real folder of Parcelo's own
    Missing, // nothing there: nothing to delete
    Refused, // not safe to delete: left alone
};

struct ResetFolderCheck
{
    ResetFolderVerdict verdict = ResetFolderVerdict::Refused;
    QString reason; // why it was refused (English, for the log)
};

// The reset deletes a folder only when it is, beyond doubt, one of the folders the
// program resolved for itself: an absolute path to a real folder (not a symbolic link,
// so never a link's target) named "Parcelo", which is neither the root, the home folder
// nor any folder that holds the home folder. An empty location (one that could not be
// resolved) is refused.
ResetFolderCheck checkResetFolder(const QString &path, const QString &homeFolder);

// What a reset will delete, or why it will not run.
struct ResetPlan
{
    QStringList folders; // to delete, each once
    QStringList refused; // the folders that failed their check
    QStringList reasons; // one per refused folder

    bool canRun() const { return refused.isEmpty(); }
};

// The preferences folder (preferences, private key) and the received-files folder as
// the program resolved them at start. A refused folder refuses the whole reset, so a
// reset is never half done.
ResetPlan planReset(const QString &preferencesFolder, const QString &receivedFilesFolder,
    const QString &homeFolder);

// Deletes the planned folders with everything in them; a symbolic link inside is removed
// as a link, its target is left alone. Returns the folders that could not be deleted
// completely.
QStringList deleteResetFolders(const ResetPlan &plan);

// The reset of the application's stored data, after the user confirmed it:
// 1. plans it (nothing at all happens when a folder is refused: the refused folder is
//    returned);
// 2. stops the server so no peer can start a transfer, cancels the incoming and outgoing
//    transfers, and writes the receive history's pending additions now so that none is
//    written later;
// 3. drops every preference in memory and deletes the planned folders;
// 4. ends the program (`exitApp`), so nothing writes the state it still holds back.
// Returns the refused folders (empty when the reset ran).
QCoro::Task<QStringList> resetAppData(const UiServices &services, QString homeFolder);

} // namespace parcelo
