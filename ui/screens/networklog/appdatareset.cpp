/*
 * Deletes the program's stored data, but only after both folders have come through the same
 * checks. planReset() runs checkResetFolder() on each and collects canonical paths to delete or
 * refusals; resetAppData() makes that plan before it touches anything, so a refusal leaves server,
 * transfers and preferences as they were. From there the order matters: writers are stopped,
 * preferences cleared, folders deleted and the program ended. A step that throws a standard
 * exception is logged and the next one still runs.
 */
#include "ui/screens/networklog/appdatareset.h"

#include "core/log/logger.h"
#include "core/persistence/persistenceservice.h"
#include "net/server/serverservice.h"
#include "transfer/history/receivehistoryservice.h"
#include "transfer/receive/receivecontroller.h"
#include "transfer/send/sendservice.h"
#include "ui/context/uiservices.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace parcelo {

namespace {

const Logger &resetLog()
{
    static const Logger logger(QStringLiteral("Reset"));
    return logger;
}

// The name the program gives both of its folders.
constexpr QLatin1StringView kOwnFolderName("Parcelo");

ResetFolderCheck refused(QString reason)
{
    return {ResetFolderVerdict::Refused, std::move(reason)};
}

// True when `folder` is `other` or holds it.
bool holds(const QString &folder, const QString &other)
{
    // The root needs its own case, as "/" plus a slash gives "//", which starts no clean path.
    // Elsewhere the added slash keeps whole names apart: "/home/a" holds "/home/a/b" but not
    // "/home/ab".
    if (folder == QLatin1StringView("/"))
        return true;
    return other == folder || other.startsWith(folder + u'/');
}

} // namespace

ResetFolderCheck checkResetFolder(const QString &path, const QString &homeFolder)
{
    if (path.trimmed().isEmpty())
        return refused(QStringLiteral("the location could not be resolved"));
    if (!QDir::isAbsolutePath(path))
        return refused(QStringLiteral("not an absolute path"));
    // A trailing slash would leave fileName() empty and fail the name check below, so
    // "/data/Parcelo/" becomes "/data/Parcelo" first.
    const QString clean = QDir::cleanPath(path);
    const QFileInfo info(clean);
    // The link test comes before exists(), which follows links: a link without a target would
    // otherwise pass for a missing folder instead of being refused.
    if (info.isSymLink())
        return refused(QStringLiteral("a symbolic link"));
    if (!info.exists())
        return {ResetFolderVerdict::Missing, {}};
    if (!info.isDir())
        return refused(QStringLiteral("not a folder"));
    if (info.fileName() != kOwnFolderName)
        return refused(QStringLiteral("not a folder of Parcelo's own"));

    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return refused(QStringLiteral("cannot be resolved"));
    // The home folder as given and as resolved (it may itself sit behind a link).
    QStringList homes;
    if (!homeFolder.isEmpty()) {
        homes << QDir::cleanPath(homeFolder);
        const QString canonicalHome = QFileInfo(homeFolder).canonicalFilePath();
        if (!canonicalHome.isEmpty())
            homes << canonicalHome;
    }
    if (canonical == QLatin1StringView("/"))
        return refused(QStringLiteral("the root folder"));
    // Both forms of the folder are held against both forms of the home folder, since a link in
    // either path could hide that one contains the other. With the home folder
    // "/srv/Parcelo/anna", the folder "/srv/Parcelo" is refused.
    for (const QString &home : homes) {
        if (holds(canonical, home) || holds(clean, home))
            return refused(QStringLiteral("the home folder or a folder that holds it"));
    }
    return {ResetFolderVerdict::Delete, {}};
}

ResetPlan planReset(
    const QString &preferencesFolder, const QString &receivedFilesFolder, const QString &homeFolder)
{
    ResetPlan plan;
    for (const QString &folder : {preferencesFolder, receivedFilesFolder}) {
        const ResetFolderCheck check = checkResetFolder(folder, homeFolder);
        if (check.verdict == ResetFolderVerdict::Refused) {
            plan.refused << folder;
            plan.reasons << check.reason;
        } else if (check.verdict == ResetFolderVerdict::Delete) {
            // The canonical path makes two spellings of one folder equal, so it is planned once. A
            // missing folder enters neither list and does not stop the reset.
            const QString canonical = QFileInfo(folder).canonicalFilePath();
            if (!plan.folders.contains(canonical))
                plan.folders << canonical;
        }
    }
    // One refusal empties the list, so a plan that cannot run names nothing to delete even when
    // the other folder passed.
    if (!plan.canRun())
        plan.folders.clear();
    return plan;
}

QStringList deleteResetFolders(const ResetPlan &plan)
{
    QStringList failed;
    if (!plan.canRun())
        return failed;
    for (const QString &folder : plan.folders) {
        // removeRecursively removes a link inside as a link and never descends into it.
        if (!QDir(folder).removeRecursively())
            failed << folder;
    }
    return failed;
}

QCoro::Task<QStringList> resetAppData(const UiServices &services, QString homeFolder)
{
    // One empty entry rather than an empty list, because the caller takes an empty result to mean
    // that the reset ran.
    if (!services.persistence)
        co_return QStringList {QString()};
    PersistenceService &persistence = *services.persistence;
    const ResetPlan plan = planReset(QFileInfo(persistence.prefs().filePath()).absolutePath(),
        persistence.appSupportDir(), homeFolder);
    if (!plan.canRun()) {
        for (qsizetype i = 0; i < plan.refused.size(); ++i) {
            // arg() with two texts fills both places in one pass, so a "%2" inside a folder name
            // stays as it is.
            resetLog().warning(QStringLiteral("Reset refused for \"%1\": %2")
                                   .arg(plan.refused.at(i), plan.reasons.at(i)));
        }
        co_return plan.refused;
    }

    // Nothing may write into the folders once they are gone: no peer reaches the server,
    // no transfer goes on, no history write is left pending.
    if (services.server) {
        try {
            co_await services.server->stop();
        } catch (const std::exception &e) {
            resetLog().warning(
                QStringLiteral("Could not stop the server"), QString::fromUtf8(e.what()));
        }
    }
    if (services.receiveController) {
        try {
            co_await services.receiveController->cancelByReceiver();
        } catch (const std::exception &e) {
            resetLog().warning(QStringLiteral("Could not cancel the incoming transfer"),
                QString::fromUtf8(e.what()));
        }
    }
    if (services.send) {
        if (const SendSessionMap sessions = services.send->state()) {
            for (const QString &sessionId : sessions->keys())
                services.send->cancelSession(sessionId);
        }
    }
    if (services.receiveHistory) {
        try {
            co_await services.receiveHistory->flush();
        } catch (const std::exception &e) {
            resetLog().warning(
                QStringLiteral("Could not write the receive history"), QString::fromUtf8(e.what()));
        }
    }

    try {
        persistence.prefs().clear();
    } catch (const std::exception &e) {
        resetLog().warning(
            QStringLiteral("Could not clear the preferences"), QString::fromUtf8(e.what()));
    }
    // What could not be deleted is only logged: the return value reports refusals, so it stays
    // empty here and the program is still told to end.
    const QStringList failed = deleteResetFolders(plan);
    for (const QString &folder : failed)
        resetLog().warning(QStringLiteral("Could not delete everything in \"%1\"").arg(folder));
    resetLog().info(QStringLiteral("Stored data reset; the program ends"));
    if (services.exitApp)
        services.exitApp();
    co_return QStringList {};
}

} // namespace parcelo
