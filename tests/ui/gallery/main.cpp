// Pictures of the shared dialogs, sheets and snackbars over the home screen, in one size,
// theme and language, for a person to look at (scripts/screenshots runs it on the lab's
// desktop). Not a test: it asserts nothing.

#include "i18n/localescope.h"
#include "i18n/localesettings.h"
#include "ui/context/uicontext.h"
#include "ui/shell/navigation/navigator.h"
#include "ui/shell/navigation/routehandle.h"
#include "ui/shell/theme/theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <functional>

// Statically linked QML plugins are registered through these macros; without them the import of
// Parcelo.Screens in main would not resolve.
Q_IMPORT_QML_PLUGIN(Parcelo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parcelo_ScreensPlugin)

using namespace parcelo;

namespace {

// One entry of the table below. The name starts the picture's file name, so two entries with the
// same name would overwrite each other.
struct Picture
{
    const char *name;
    // Opens what the picture shows; returns the route to close afterwards, if any.
    std::function<RouteHandle *(Navigator &, const TextCatalog &)> open;
};

// Fills in only the type and the properties and leaves the other request fields at their defaults.
// An entry that needs more builds its own RouteRequest.
RouteHandle *route(Navigator &navigator, const char *type, QVariantMap properties)
{
    RouteRequest request;
    request.type = QString::fromLatin1(type);
    request.properties = std::move(properties);
    return navigator.show(std::move(request));
}

// main walks this table from top to bottom, so a new picture needs only a new entry. Each entry
// starts from a screen that main has tried to clear of the one before.
const Picture kPictures[] = {
    {"confirm-dialog",
        [](Navigator &n, const TextCatalog &t) {
            return route(n, "ConfirmDialog",
                {{"title", t.text(u"confirm.deleteSelected")},
                    {"text", t.text(u"confirm.cannotUndo")}});
        }},
    {"overwrite-file-dialog",
        [](Navigator &n, const TextCatalog &) {
            return route(
                n, "OverwriteFilesDialog", {{"names", QStringLiteral("holiday-2024.jpg")}});
        }},
    {"overwrite-files-dialog",
        [](Navigator &n, const TextCatalog &) {
            // The names travel as one string with a line break between them, here three where the
            // entry above passes one.
            return route(n, "OverwriteFilesDialog",
                {{"names", QStringLiteral("report.pdf\nphotos/beach.png\nnotes.txt")}});
        }},
    {"text-input-dialog",
        [](Navigator &n, const TextCatalog &t) {
            return route(n, "TextInputDialog",
                {{"title", t.text(u"deviceMenu.editName")},
                    {"initialText", QStringLiteral("Living room PC")}});
        }},
    {"pin-entry-dialog",
        [](Navigator &n, const TextCatalog &t) {
            return route(n, "PinEntryDialog",
                {{"message",
                     t.format(
                         u"password.deviceLocked", {{u"device", QStringLiteral("Anna's laptop")}})},
                    {"pin", true}});
        }},
    {"pin-entry-dialog-retry",
        [](Navigator &n, const TextCatalog &t) {
            return route(
                n, "PinEntryDialog", {{"message", t.text(u"password.incorrect")}, {"error", true}});
        }},
    {"server-error-sheet",
        [](Navigator &n, const TextCatalog &t) {
            return route(n, "NoticeSheet",
                {{"title", t.text(u"serverError.title")},
                    {"message", t.text(u"serverError.message")},
                    {"actionLabel", t.text(u"serverError.restartServer")}, {"error", true}});
        }},
    {"pairing-request-sheet",
        [](Navigator &n, const TextCatalog &t) {
            return route(n, "NoticeSheet",
                {{"title",
                     t.format(
                         u"pairingRequest.title", {{u"device", QStringLiteral("Anna's laptop")}})},
                    {"message", t.text(u"pairingRequest.message")},
                    {"actionLabel", t.text(u"pairingRequest.confirm")}});
        }},
    {"busy-dialog",
        [](Navigator &n, const TextCatalog &) {
            // Built by hand because route() takes no dismissible flag. The picture ends through
            // requestClose on the returned handle, like the other routes.
            RouteRequest request;
            request.type = QStringLiteral("BusyDialog");
            request.dismissible = false;
            return n.show(std::move(request));
        }},
    {"info-snackbar",
        [](Navigator &n, const TextCatalog &t) -> RouteHandle * {
            // A snackbar gives no route handle, so the entry returns null and main ends it through
            // dismiss().
            n.showInfoSnackBar(t.text(u"notices.portMigrated"));
            return nullptr;
        }},
    {"info-snackbar-action",
        [](Navigator &n, const TextCatalog &t) -> RouteHandle * {
            // The action exists for its label alone; nothing presses it while the picture is
            // taken, so its handler is empty.
            n.showInfoSnackBar(
                t.text(u"errors.noFilesSelected"), SnackBarAction {t.text(u"common.add"), [] {}});
            return nullptr;
        }},
    {"error-snackbar",
        [](Navigator &n, const TextCatalog &t) -> RouteHandle * {
            n.showErrorSnackBar(
                t.format(u"errors.deviceOffline", {{u"device", QStringLiteral("Kitchen iPad")}}));
            return nullptr;
        }},
    {"settings-page",
        [](Navigator &n, const TextCatalog &t) {
            return n.pushPage(QStringLiteral("Parcelo.Screens"), QStringLiteral("SettingsPage"),
                t.text(u"settings.title"), {{"asTab", false}});
        }},
};

// qWait keeps the event loop running, so animations advance during the pause, which a plain sleep
// would stop. A transition longer than 600 ms would be caught half way.
bool settle(QQuickWindow *window)
{
    // Long enough for the opening transitions and the colour animation.
    QTest::qWait(600);
    return window->isExposed();
}

} // namespace

int main(int argc, char **argv)
{
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded; later
    // calls have no effect.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QApplication app(argc, argv);
    // A steady text cursor: the pictures are taken after a fixed wait, which caught a
    // blinking one shown in one run and hidden in the next.
    app.styleHints()->setCursorFlashTime(0);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("Folder of the pictures."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size."), QStringLiteral("WxH"),
        QStringLiteral("900x680")});
    parser.addOption({QStringLiteral("theme"), QStringLiteral("light or dark."),
        QStringLiteral("theme"), QStringLiteral("light")});
    parser.addOption({QStringLiteral("language"), QStringLiteral("Language tag."),
        QStringLiteral("tag"), QStringLiteral("en")});
    // Ends the program itself on an unknown option, so the check below deals only with the values.
    parser.process(app);
    const QString out = parser.value(QStringLiteral("out"));
    const QStringList size = parser.value(QStringLiteral("size")).split(u'x');
    const QString theme = parser.value(QStringLiteral("theme"));
    const QString language = parser.value(QStringLiteral("language"));
    // "900x680" splits into two parts; "900" gives one and "9x9x9" three, and both end here with
    // status 2. Failures to load or show the window return 1.
    if (out.isEmpty() || size.size() != 2) {
        std::fputs(
            "parcelo-ui-gallery --out DIR [--size WxH] [--theme light|dark] [--language tag]\n",
            stderr);
        return 2;
    }
    QDir().mkpath(out);

    // Reports no platform languages, so the language comes from the command line and not from the
    // desktop the tool runs on.
    LocaleSettings locales([] { return QList<PlatformLocale>(); });
    // Blocks until the change has finished, because the catalog read further down must already be
    // in the requested language.
    QCoro::waitFor(locales.setLocaleFromTag(language));

    QQmlApplicationEngine engine;
    UiServices services;
    // The address of a local object: locals are destroyed in reverse order, so the engine,
    // declared after locales, goes first.
    services.locales = &locales;
    auto *ui = new UiContext(std::move(services), &engine);
    Theme::Inputs inputs;
    // Only the exact word "dark" selects the dark theme; other values give the light one.
    inputs.mode = theme == QLatin1StringView("dark") ? ThemeMode::dark : ThemeMode::light;
    // Set before the QML is loaded, so the first frame already has its final colours.
    ui->facade<Theme>().setInputs(inputs);

    engine.loadData(QByteArrayLiteral("import Parcelo.Screens\nAppRoot {}\n"),
        QUrl(QStringLiteral("qrc:/gallery-main.qml")));
    // A failed load leaves no root object, and constFirst() must not be called on an empty list.
    // The cast also gives null for a root that is no window.
    auto *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    window->resize(size.at(0).toInt(), size.at(1).toInt());
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return 1;

    Navigator &navigator = ui->navigator();
    const TextCatalogPtr texts = ui->localeScope().catalog();
    // With the defaults this gives "-900x680-light-en.png", so runs in different sizes, themes and
    // languages can share a folder.
    const QString suffix
        = QStringLiteral("-%1x%2-%3-%4.png").arg(size.at(0), size.at(1), theme, language);
    // Open, wait, grab, close, wait for an empty stack: the order keeps one picture's dialog out
    // of the next.
    for (const Picture &picture : kPictures) {
        RouteHandle *route = picture.open(navigator, *texts);
        settle(window);
        const QString path = out + u'/' + QString::fromLatin1(picture.name) + suffix;
        if (!window->grabWindow().save(path))
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        else
            std::printf("%s\n", qPrintable(path));
        if (route)
            route->requestClose();
        // Runs for every entry, since a null route does not say whether a snackbar is showing.
        navigator.snackBar()->dismiss();
        // Closing takes time, so this waits up to 3 seconds for the last route to leave. One that
        // stays is reported and the run goes on.
        if (!QTest::qWaitFor([&] { return navigator.depth() == 0; }, 3000))
            std::fprintf(stderr, "%s stayed open\n", picture.name);
    }
    // Unwritten pictures and routes that stayed open appear only on stderr; the status is 0 all
    // the same.
    return 0;
}
