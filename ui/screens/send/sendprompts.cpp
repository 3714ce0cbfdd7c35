/*
 * Shows the result sheet of an upload and brings files into the selection from the picker or from
 * a drop. Both ways end in addFiles() with crossFileFromPath as the converter; a drop is first
 * read, then its folders are listed on a pool thread. The context can be destroyed while a
 * coroutine waits, so the adding steps hold it in a QPointer and test it again before using it
 * after a wait.
 */
#include "ui/screens/send/sendprompts.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/util/errortext.h"
#include "transfer/selection/crossfileconverters.h"
#include "transfer/selection/selectedfilesservice.h"
#include "ui/context/homescreen.h"
#include "ui/context/uicontext.h"
#include "ui/screens/send/dropreading.h"
#include "ui/shell/navigation/navigator.h"
#include "ui/shell/text/peertext.h"
#include "ui/shell/text/texts.h"

#include <QCoroFuture>
#include <QFileDialog>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QWindow>
#include <exception>

namespace parcelo {

namespace {

const Logger &homeLogger()
{
    static const Logger logger(QStringLiteral("HomePage"));
    return logger;
}

const Logger &pickerLogger()
{
    static const Logger logger(QStringLiteral("FilePicker"));
    return logger;
}

// The engine's open file picker: a second Add raises it instead of opening another.
class FilePicker : public QObject
{
    Q_OBJECT

public:
    explicit FilePicker(UiContext &) { }

    // Becomes null by itself when the closed dialog is deleted, so the next Add creates a new one.
    QPointer<QFileDialog> dialog;
};

// Runs the work on a pool thread and delivers its result through a future that a coroutine can
// await. The work must not touch UI objects.
template <typename T> QFuture<T> offTheLoop(std::function<T()> work)
{
    // QPromise cannot be copied; sharing it keeps the lambda below copyable, as a std::function
    // requires, and keeps the promise alive until the work is done.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

// The parameters are taken by value because the task runs detached, after the signal's file list
// may be gone.
QCoro::Task<> addPickedFiles(QPointer<UiContext> ui, QStringList paths)
{
    if (!ui || paths.isEmpty())
        co_return;
    SelectedFilesService *selection = ui->services().selection;
    if (!selection)
        co_return;
    std::exception_ptr failure;
    try {
        std::function<QCoro::Task<CrossFile>(QString)> convert = &crossFileFromPath;
        // Kept in a named variable before the co_await for the reason given in addDroppedUris().
        QCoro::Task<> adding = selection->addFiles<QString>(paths, std::move(convert));
        co_await adding;
    } catch (...) {
        failure = std::current_exception();
    }
    // The context is tested again because it may have gone during the wait. The log gets the error
    // in either case below, the snack bar only while the navigator is mounted.
    if (failure && ui) {
        pickerLogger().warning(QStringLiteral("Could not add picked files"), errorText(failure));
        if (ui->navigator().isMounted())
            ui->navigator().showErrorSnackBar(errorText(failure));
    }
}

} // namespace

// The context is used only up to the wait, so nothing of it is read when the sheet closes.
QCoro::Task<bool> showUploadResult(UiContext &ui, QString alias, int finishedCount, int failedCount,
    qint64 totalBytes, qint64 durationMs)
{
    RouteRequest request;
    request.module = QStringLiteral("Parcelo.Screens");
    request.type = QStringLiteral("UploadResultSheet");
    // The alias comes from the other device: it is put on one line first, then shortened to fit
    // the title.
    request.properties = {{QStringLiteral("title"), elidePeerText(peerTextOnOneLine(alias))},
        {QStringLiteral("finishedCount"), finishedCount},
        {QStringLiteral("failedCount"), failedCount}, {QStringLiteral("totalBytes"), totalBytes},
        {QStringLiteral("durationMs"), durationMs}};
    QPointer<Navigator> navigator(&ui.navigator());
    const std::optional<QVariant> answer = co_await navigator->open(std::move(request));
    // A sheet closed without an answer counts as false, so the selection is kept.
    co_return answer && answer->toBool();
}

void openAddFiles(UiContext &ui)
{
    // A reference, so that the assignment further down stores the new dialog in the facade.
    QPointer<QFileDialog> &open = ui.facade<FilePicker>().dialog;
    if (open) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto *dialog = new QFileDialog(nullptr, ui.facade<Texts>().catalog().addFiles().title());
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    // Over the program's window; through the desktop portal where the platform offers one.
    dialog->winId();
    // windowHandle() is null until winId() has created the native window, hence the call before
    // it.
    if (QWindow *handle = dialog->windowHandle(); handle && ui.navigator().window())
        handle->setTransientParent(ui.navigator().window());
    // With the context as receiver, the connection ends when the context does.
    QObject::connect(dialog, &QFileDialog::filesSelected, &ui,
        [context = QPointer<UiContext>(&ui)](const QStringList &files) {
            pickerLogger().info(QStringLiteral("Picked %1 files").arg(files.size()));
            if (context)
                runDetached(addPickedFiles(context, files), pickerLogger());
        });
    open = dialog;
    // open(), not exec(): a modal loop inside an accessibility action would hold its reply.
    dialog->open();
}

// Only starts the reading: the returned task completes at once, and the files are added later from
// the callback.
QCoro::Task<> handleDroppedFiles(UiContext &ui, QList<QUrl> urls)
{
    QStringList uris;
    // Fully encoded, so a space stays %20 and the text remains a valid URI.
    for (const QUrl &url : urls)
        uris.append(url.toString(QUrl::FullyEncoded));
    QPointer<UiContext> context(&ui);
    DropReading::start(droppedItemsOf(uris), homeLogger(), [context](QStringList read) {
        if (context)
            runDetached(addDroppedUris(*context, std::move(read)), homeLogger());
    });
    co_return;
}

QCoro::Task<> addDroppedUris(UiContext &ui, QStringList uris)
{
    QPointer<UiContext> context(&ui);
    // Made before the co_await: a temporary inside a co_await expression is destroyed
    // twice by this compiler (GCC 12).
    std::function<DroppedPaths()> listing = [uris] { return listDroppedPaths(uris); };
    QFuture<DroppedPaths> listed = offTheLoop<DroppedPaths>(std::move(listing));
    const DroppedPaths found = co_await listed;
    // Logged before the context test, so the failures are recorded even if the UI has gone.
    logDropFailures(found, homeLogger());
    if (!context)
        co_return;
    HomeScreen &home = context->homeScreen();
    // The limit applies to the drop as a whole: past it no file is added, not even the first ones
    // found.
    if (found.overLimit) {
        homeLogger().warning(
            QStringLiteral("Dropped folders hold more than %1 files; nothing added")
                .arg(kMaxDroppedFiles));
        if (home.isMounted())
            context->navigator().showErrorSnackBar(
                context->facade<Texts>().tr()->format(QStringLiteral("upload.tooManyFiles"),
                    {{QStringLiteral("count"), kMaxDroppedFiles}}));
        co_return;
    }
    if (found.paths.isEmpty() || !home.isMounted())
        co_return;
    SelectedFilesService *selection = context->services().selection;
    if (!selection)
        co_return;
    std::exception_ptr failure;
    try {
        std::function<QCoro::Task<CrossFile>(QString)> convert = &crossFileFromPath;
        QCoro::Task<> adding = selection->addFiles<QString>(found.paths, std::move(convert));
        co_await adding;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!context)
        co_return;
    // After a failure the routes and the current tab stay as they are.
    if (failure) {
        homeLogger().warning(QStringLiteral("Could not add dropped files"), errorText(failure));
        co_return;
    }
    homeLogger().info(QStringLiteral("Added %1 dropped files").arg(found.paths.size()));
    // Fetched again after the wait, as the home screen may have been unmounted meanwhile. The
    // routes above it are closed first, then the tab is chosen.
    HomeScreen &shownHome = context->homeScreen();
    if (shownHome.isMounted()) {
        context->navigator().popToHome();
        shownHome.requestTab(HomeTab::send);
    }
}

} // namespace parcelo

#include "sendprompts.moc"
