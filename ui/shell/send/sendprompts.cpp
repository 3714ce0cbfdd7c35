/*
 * Handles what surrounds sending: it logs an upload's outcome and a request to add files, and it
 * takes dropped files into the selection. The drop handler is a coroutine that filters the URLs,
 * awaits the selection service, and then reports a failure or switches to the Send tab.
 */
#include "ui/shell/send/sendprompts.h"

#include "core/log/logger.h"
#include "core/util/errortext.h"
#include "transfer/selection/crossfileconverters.h"
#include "transfer/selection/selectedfilesservice.h"
#include "ui/shell/home/homecontroller.h"
#include "ui/shell/navigation/rootnavigator.h"
#include "ui/shell/root/uicontext.h"

#include <QFileInfo>
#include <QPointer>
#include <exception>

namespace parcelo {

namespace {

const Logger &shellLogger()
{
    static const Logger logger(QStringLiteral("Shell"));
    return logger;
}

const Logger &homeLogger()
{
    static const Logger logger(QStringLiteral("HomePage"));
    return logger;
}

} // namespace

QCoro::Task<bool> showUploadResult(UiContext &, QString alias, int finishedCount, int failedCount,
    qint64 totalBytes, qint64 durationMs)
{
    shellLogger().info(QStringLiteral("Sent to %1: %2 finished, %3 failed, %4 bytes in %5 ms")
                           .arg(escapeForLog(alias))
                           .arg(finishedCount)
                           .arg(failedCount)
                           .arg(totalBytes)
                           .arg(durationMs));
    co_return false;
}

void openAddFiles(UiContext &)
{
    shellLogger().info(QStringLiteral("File picker: not built yet"));
}

// The URLs are taken by value, so the coroutine owns its list across the suspension.
QCoro::Task<> handleDroppedFiles(UiContext &ui, QList<QUrl> urls)
{
    // The UI can be destroyed while files are being added; after the await only this guarded
    // pointer is used, not the reference.
    QPointer<UiContext> context(&ui);
    QStringList paths;
    for (const QUrl &url : urls) {
        // Folders, missing paths and remote URLs are skipped, and a drop with nothing else ends
        // silently.
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            paths.append(url.toLocalFile());
    }
    SelectedFilesService *selection = ui.services().selection;
    if (paths.isEmpty() || !selection)
        co_return;
    std::exception_ptr failure;
    try {
        co_await selection->addFiles<QString>(paths, &crossFileFromPath);
    } catch (...) {
        // Kept for later, so that one context check after the await serves both success and
        // failure.
        failure = std::current_exception();
    }
    if (!context)
        co_return;
    HomeController &home = context->facade<HomeController>();
    if (failure) {
        homeLogger().warning(QStringLiteral("Adding dropped files failed"), errorText(failure));
        // The failure is logged in either case, but shown only while the home screen is mounted.
        if (home.isMounted())
            context->navigator().showErrorSnackBar(errorText(failure));
        co_return;
    }
    if (home.isMounted())
        home.selectTab(int(HomeTab::send));
}

} // namespace parcelo
