// The Inbox with 10,000 received files: the time from loading the page to its first frame,
// and the frames while scrolling through the list and the grid. Prints the figures against
// the targets (first frame < 300 ms, p99 frame < 16 ms); bench/inbox.sh judges them. It
// runs on the X server of that desktop (bench/inbox_bench.py).
//   inbox_bench [entries] [list|grid]
// One view per process, so its first frame includes making the page's types.
#include "core/json/jsonparse.h"
#include "core/persistence/persistenceservice.h"
#include "core/persistence/preferencesstore.h"
#include "core/records/historyentry.h"
#include "core/security/identity.h"
#include "core/settings/settingsservice.h"
#include "i18n/localesettings.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/history/receivehistoryservice.h"
#include "ui/context/uicontext.h"
#include "ui/screens/inbox/inboxcontroller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Parcelo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parcelo_ScreensPlugin)

using namespace parcelo;

namespace {

const char *const kRoot = R"(
import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens
ApplicationWindow {
    width: 900
    height: 680
    visible: true
    property alias page: loader.item
    Loader { id: loader; anchors.fill: parent; active: false; sourceComponent: Component { InboxPage {} } }
    Component.onCompleted: Root.attachWindow(this)
    function load() { loader.active = true }
}
)";

// Runs the event loop until the window has shown one more frame; the milliseconds taken.
double nextFrame(QQuickWindow *window, const std::function<void()> &change)
{
    QEventLoop loop;
    QElapsedTimer timer;
    const auto connection
        = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    timer.start();
    change();
    window->requestUpdate();
    loop.exec();
    QObject::disconnect(connection);
    return double(timer.nsecsElapsed()) / 1e6;
}

QQuickItem *findView(QQuickItem *item, const char *className)
{
    if (!item)
        return nullptr;
    if (item->inherits(className) && item->isVisible())
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findView(child, className))
            return found;
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QSG_RENDER_LOOP", "basic");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    const bool gridOnly = argc > 2 && QByteArray(argv[2]) == "grid";

    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    QDir().mkpath(config);
    PersistenceOptions options;
    options.configDir = config;
    options.appSupportDir = dir.filePath(QStringLiteral("data"));
    options.generateIdentity = [] { return generateSecurityContext(); };
    QFile(config + QStringLiteral("/preferences.json")).open(QIODevice::WriteOnly);
    std::shared_ptr<PersistenceService> persistence;
    persistence = QCoro::waitFor(PersistenceService::open(options));
    SettingsService settings(persistence);

    // The history: 10,000 entries from five senders, as the store holds them (no images: the
    // bench has no files, and pictures load off the UI thread anyway).
    PreferencesStore prefs(dir.filePath(QStringLiteral("history.json")));
    {
        QList<HistoryEntry> entries;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < count; ++i) {
            entries.append(HistoryEntry {QStringLiteral("id%1").arg(i),
                QStringLiteral("received file %1.txt").arg(i), FileType(1 + i % 6), 1000 + i * 37,
                now.addSecs(-60 * i), QStringLiteral("fp%1").arg(i % 5),
                QStringLiteral("Sender %1").arg(i % 5), i % 3 == 0});
        }
        writeReceiveHistory(prefs, entries);
    }
    QElapsedTimer loadTimer;
    loadTimer.start();
    ReceiveHistoryService history(prefs, dir.filePath(QStringLiteral("data")));
    const double historyMs = double(loadTimer.nsecsElapsed()) / 1e6;
    FavoriteDevicesService favorites(prefs);

    QQuickStyle::setStyle(QStringLiteral("Material"));
    LocaleSettings locales([] { return QList<PlatformLocale>(); });
    UiServices services;
    services.settings = &settings;
    services.persistence = persistence;
    services.receiveHistory = &history;
    services.favorites = &favorites;
    services.locales = &locales;
    QQmlApplicationEngine engine;
    new UiContext(services, &engine);
    engine.loadData(QByteArray(kRoot), QUrl(QStringLiteral("qrc:/inbox-bench.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window) {
        std::fprintf(stderr, "the window did not load\n");
        return 1;
    }
    for (int i = 0; i < 3; ++i)
        nextFrame(window, [] {});
    // The model alone (history to rows and chips), then the page on it.
    QElapsedTimer modelTimer;
    modelTimer.start();
    UiContext::of(&engine).facade<InboxController>();
    const double modelMs = double(modelTimer.nsecsElapsed()) / 1e6;

    std::printf("Inbox bench: %d entries (history loaded from the store in %.1f ms, model made "
                "in %.1f ms)\n",
        count, historyMs, modelMs);
    const auto scroll = [&](bool grid) {
        QQuickItem *view
            = findView(window->contentItem(), grid ? "QQuickGridView" : "QQuickListView");
        if (!view)
            return false;
        // The user leaves the top with the wheel first. Until then the page keeps its top
        // (the sender chips) in view against anything that moves the view but the user,
        // and moving the view from here would only measure that: each frame would show the
        // top again.
        const QPointF at = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
        QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &wheel);
        for (int i = 0; i < 200 && view->property("moving").toBool(); ++i)
            nextFrame(window, [] {});
        if (view->property("moving").toBool()) {
            std::fprintf(stderr, "the %s view did not stop after a turn of the wheel\n",
                grid ? "grid" : "list");
            return false;
        }

        std::vector<double> frames;
        const double step = 120; // one wheel notch of a mouse
        const double start = view->property("contentY").toDouble();
        const double end = std::min(
            QQmlProperty::read(view, QStringLiteral("contentHeight")).toDouble(), 60000.0);
        for (double y = start + step; y < end; y += step) {
            frames.push_back(nextFrame(
                window, [&] { QQmlProperty::write(view, QStringLiteral("contentY"), y); }));
            // A frame that did not show the asked place measured something else.
            const double shown = view->property("contentY").toDouble();
            if (std::abs(shown - y) > 0.5) {
                std::fprintf(stderr, "the %s view shows %.1f instead of %.1f\n",
                    grid ? "grid" : "list", shown, y);
                return false;
            }
        }
        // And a jump to 40 % of the list, as dragging the scroll bar does.
        const double jump = nextFrame(window, [&] {
            QQmlProperty::write(view, QStringLiteral("contentY"),
                QQmlProperty::read(view, QStringLiteral("contentHeight")).toDouble() * 0.4);
        });
        std::sort(frames.begin(), frames.end());
        const double median = frames.at(frames.size() / 2);
        const double p99 = frames.at(std::min(frames.size() - 1, size_t(frames.size() * 0.99)));
        std::printf("  %s scroll by wheel steps of 120 px: %zu frames, median %.2f ms, p99 %.2f ms "
                    "(target < 16 ms), longest %.2f ms; jump to 40 %%: %.2f ms\n",
            grid ? "grid" : "list", frames.size(), median, p99, frames.back(), jump);
        return true;
    };

    for (const bool grid : {gridOnly}) {
        QCoro::waitFor(settings.setGridView(grid));
        const double ms = nextFrame(window, [&] { QMetaObject::invokeMethod(window, "load"); });
        std::printf("  %s: first frame %.1f ms after loading the page (target < 300 ms)\n",
            grid ? "grid" : "list", ms);
        if (!scroll(grid))
            return 1;
        // Unload for the next round.
        QObject *loader = nullptr;
        for (QObject *child : window->contentItem()->findChildren<QObject *>()) {
            if (child->inherits("QQuickLoader")) {
                loader = child;
                break;
            }
        }
        if (loader)
            loader->setProperty("active", false);
        nextFrame(window, [] {});
    }
    return 0;
}
