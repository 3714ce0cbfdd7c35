/*
 * Opens dialogs and sheets by type name on a navigator and turns what they close with into typed
 * answers. The awaited functions build a RouteRequest from a property map, send it through openOn
 * and convert the QVariant that comes back. The type names and property keys are plain strings, so
 * the compiler does not check them against the dialogs. showBusyDialog does not wait: it shows its
 * route and hands back the handle.
 */
#include "ui/shell/dialogs/shareddialogs.h"

#include "ui/shell/navigation/navigator.h"
#include "ui/shell/text/peertext.h"

namespace parcelo {

namespace {

RouteRequest request(const QString &type, QVariantMap properties)
{
    RouteRequest r;
    r.type = type;
    r.properties = std::move(properties);
    return r;
}

// Takes its arguments by value because the coroutine frame must own them across the wait. A
// navigator that is already gone gives the same result as a dialog closed without an answer.
QCoro::Task<std::optional<QVariant>> openOn(QPointer<Navigator> navigator, RouteRequest r)
{
    if (!navigator)
        co_return std::nullopt;
    co_return co_await navigator->open(std::move(r));
}

} // namespace

QCoro::Task<bool> showNoticeSheet(
    QPointer<Navigator> navigator, QString title, QString message, QString actionLabel, bool error)
{
    RouteRequest r = request(QStringLiteral("NoticeSheet"),
        {{QStringLiteral("title"), title}, {QStringLiteral("message"), message},
            {QStringLiteral("actionLabel"), actionLabel}, {QStringLiteral("error"), error}});
    const auto answer = co_await openOn(navigator, std::move(r));
    // Closing without an answer and answering false both end up as false here.
    co_return answer && answer->toBool();
}

QCoro::Task<std::optional<bool>> showConfirmDialog(
    QPointer<Navigator> navigator, QString title, QString text)
{
    RouteRequest r = request(QStringLiteral("ConfirmDialog"),
        {{QStringLiteral("title"), title}, {QStringLiteral("text"), text}});
    const auto answer = co_await openOn(navigator, std::move(r));
    // Kept apart from false, so the caller can tell a dialog that was closed from one that was
    // answered.
    if (!answer)
        co_return std::nullopt;
    co_return answer->toBool();
}

QCoro::Task<std::optional<bool>> showOverwriteFilesDialog(
    QPointer<Navigator> navigator, std::optional<QString> names)
{
    // No names become an empty string, which overwriteTitleIsPlural counts as several files.
    RouteRequest r = request(QStringLiteral("OverwriteFilesDialog"),
        {{QStringLiteral("names"), names.value_or(QString())}});
    const auto answer = co_await openOn(navigator, std::move(r));
    if (!answer)
        co_return std::nullopt;
    co_return answer->toBool();
}

QCoro::Task<bool> showCancelTransferSheet(
    QPointer<Navigator> navigator, QString peerName, std::optional<QString> sessionId)
{
    // The name is put on one line before it is shortened. A missing session id becomes an empty
    // string, the value TransferWatch takes to mean the incoming transfer.
    RouteRequest r = request(QStringLiteral("CancelTransferSheet"),
        {{QStringLiteral("peerName"), elidePeerText(peerTextOnOneLine(peerName))},
            {QStringLiteral("sessionId"), sessionId.value_or(QString())}});
    const auto answer = co_await openOn(navigator, std::move(r));
    co_return answer && answer->toBool();
}

QCoro::Task<std::optional<QString>> showTextInputDialog(
    QPointer<Navigator> navigator, QString title, QString initialText)
{
    RouteRequest r = request(QStringLiteral("TextInputDialog"),
        {{QStringLiteral("title"), title}, {QStringLiteral("initialText"), initialText}});
    const auto answer = co_await openOn(navigator, std::move(r));
    if (!answer)
        co_return std::nullopt;
    // An empty text is an answer too and differs from nullopt.
    co_return answer->toString();
}

QCoro::Task<std::optional<QString>> showPinEntryDialog(
    QPointer<Navigator> navigator, QString message, bool error, bool pin)
{
    RouteRequest r = request(QStringLiteral("PinEntryDialog"),
        {{QStringLiteral("message"), message}, {QStringLiteral("error"), error},
            {QStringLiteral("pin"), pin}});
    const auto answer = co_await openOn(navigator, std::move(r));
    if (!answer)
        co_return std::nullopt;
    co_return answer->toString();
}

// Takes a plain reference, unlike the coroutines above, because the navigator is used at once and
// not after a wait.
RouteHandle *showBusyDialog(Navigator &navigator)
{
    RouteRequest r = request(QStringLiteral("BusyDialog"), {});
    r.dismissible = false;
    return navigator.show(std::move(r));
}

} // namespace parcelo
