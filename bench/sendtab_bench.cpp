// The Send tab with 10,000 selected files and 200 nearby devices: how long deriving its
// view state takes, and how long the tab takes to produce a frame (while it scrolls through
// the device list). Prints the figures; asserts nothing. Targets: derive < 20 ms, frame
// < 16 ms.
//   sendtab_bench [files] [devices]
#include "core/log/networklogservice.h"
#include "i18n/localesettings.h"
#include "net/nearby/nearbydevicesservice.h"
#include "net/nearby/nearbyenvironment.h"
#include "net/nearby/nearbymulticast.h"
#include "net/nearby/nearbyprobeclient.h"
#include "transfer/selection/selectedfilesservice.h"
#include "ui/context/uicontext.h"
#include "ui/screens/send/selectedfilesmodel.h"
#include "ui/screens/send/sendcontroller.h"
#include "ui/screens/send/sendviewstate.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <vector>

// Fills a file selection and a device list with made-up entries and times the work of the Send tab
// in four steps: deriving the view state, changing the selection with no view attached, changing
// it again with the page loaded, and grabbing frames while scrolling. The order matters: the
// service-only figure must be taken before the page and its controller exist, or it would include
// their updates. Both selection loops remove files from the same service, and a later check counts
// on their total. Stub collaborators stand in for the network.
Q_IMPORT_QML_PLUGIN(Parcelo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parcelo_ScreensPlugin)

using namespace parcelo;

namespace {

// Finds no device and finishes without suspending, so the listed devices are just those registered
// by hand in main().
class NoProbes : public NearbyProbeClient
{
public:
    QCoro::Task<std::optional<Device>> fetchInfo(QString, int, std::optional<QString>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<Device>> hello(QString, int, std::optional<QString>) override
    {
        co_return std::nullopt;
    }
};

// Sends and listens to nothing. The co_return in each empty body is what makes it a coroutine that
// yields a finished task.
class NoMulticast : public NearbyMulticast
{
public:
    QCoro::Task<> announce(bool, bool) override { co_return; }
    QCoro::Task<> announceExit() override { co_return; }
    QCoro::Task<> restartListener() override { co_return; }
    QCoro::Task<> stopListener() override { co_return; }
    QCoro::Task<> whenListenerQueueIdle() override { co_return; }
    void clearInterfaceCache() override { }
};

class Environment : public NearbyEnvironment
{
public:
    bool isServerRunning() const override { return false; }
    bool isMulticastScanEnabled() const override { return false; }
    QSet<QString> busyFingerprints() const override { return {}; }
    QStringList ownAddresses() const override { return {}; }
};

struct Figures
{
    double median = 0, p95 = 0, max = 0;
};

// Takes its own copy because it sorts. At least one sample is needed, since back() on an empty
// vector is undefined. With 200 samples the median is index 100 and p95 index 190; with 20 samples
// p95 is index 19, which is also the maximum.
Figures figuresOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back()};
}

// The target is printed beside the figures for the reader and not compared with them.
void print(const char *what, const Figures &f, double target)
{
    std::printf("%-44s median %7.2f ms  p95 %7.2f ms  max %7.2f ms  (target < %.0f ms)\n", what,
        f.median, f.p95, f.max, target);
}

// main() finds the page by its objectName, and its scroll range repeats the height of 680, so a
// change here must be made there too.
const char *kWindow = R"(
import QtQuick
import QtQuick.Controls
import Parcelo.Shell
ApplicationWindow {
    width: 900
    height: 680
    visible: true
    SendPage {
        objectName: "page"
        anchors.fill: parent
        asTab: false
    }
}
)";

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when the application object is constructed, so this must come
    // first. A value already set in the environment wins, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int fileCount = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int deviceCount = argc > 2 ? std::atoi(argv[2]) : 200;

    SelectedFilesService selection;
    QList<QString> paths;
    for (int i = 0; i < fileCount; ++i)
        paths.append(QStringLiteral("/data/photos/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
    std::function<QCoro::Task<CrossFile>(QString)> convert
        = [](QString path) -> QCoro::Task<CrossFile> {
        CrossFile file;
        // The part after the last slash: "/data/photos/IMG_00042.jpg" gives "IMG_00042.jpg". The
        // file is never opened, so the paths need not exist.
        file.name = path.section(QLatin1Char('/'), -1);
        file.path = path;
        file.fileType = FileType::other; // no previews: the bench measures the view
        file.size = 1234567;
        co_return file;
    };
    QElapsedTimer addTimer;
    addTimer.start();
    // Turns the event loop until the coroutine ends, so the selection is complete before anything
    // is measured.
    QCoro::waitFor(selection.addFiles<QString>(paths, convert));
    std::printf(
        "selection of %d files made in %.0f ms\n", fileCount, addTimer.nsecsElapsed() / 1e6);

    NoProbes probes;
    NoMulticast multicast;
    Environment environment;
    NetworkLogService networkLog;
    // Holds pointers to the stubs above; being declared after them, it is destroyed before them.
    NearbyDevicesService nearby({&probes, &multicast, &environment, &networkLog, nullptr, nullptr});
    for (int i = 0; i < deviceCount; ++i) {
        Device device;
        device.ip
            = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256 + 1);
        device.port = 53317;
        // The number as 64 hex digits with leading zeros, so device 26 ends in "1a". The favorites
        // below build theirs the same way and would match no device otherwise.
        device.fingerprint = QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0'));
        device.alias = QStringLiteral("Device %1").arg(i);
        device.deviceType = DeviceType(i % 6);
        device.deviceModel
            = i % 3 ? std::optional<QString>(QStringLiteral("Model %1").arg(i)) : std::nullopt;
        nearby.registerDevice(device);
    }

    // Deriving the view state alone.
    QList<FavoriteDevice> favorites;
    // Pairs every tenth device: 200 devices give 20 favorites, for devices 0, 10 and so on up to
    // 190.
    for (int i = 0; i < deviceCount / 10; ++i) {
        FavoriteDevice f;
        f.fingerprint = QStringLiteral("%1").arg(i * 10, 64, 16, QLatin1Char('0'));
        f.alias = QStringLiteral("Paired %1").arg(i);
        f.pairId = QStringLiteral("p");
        favorites.prepend(f);
    }
    std::vector<double> derive;
    for (int round = 0; round < 200; ++round) {
        QElapsedTimer t;
        t.start();
        // The third setting flips each round so that the samples cover both of its values.
        const SendViewState view = deriveSendViewState(selection.files(), nearby.state(), favorites,
            SendSettings {true, true, round % 2 == 0, 0});
        derive.push_back(t.nsecsElapsed() / 1e6);
        // Each registered device must land in exactly one of the two lists; a different total ends
        // the run with status 1.
        if (view.visibleDevices.size() + view.hiddenDevices.size() != deviceCount)
            return 1;
    }
    print("derive SendViewState", figuresOf(derive), 20);

    // The selection service's own change, without any view (what the view adds is the rest).
    std::vector<double> serviceOnly;
    for (int round = 0; round < 20; ++round) {
        QElapsedTimer t;
        t.start();
        // Each round really shrinks the selection. Together with the later loop this takes 70
        // files, so the file count given must be at least that.
        selection.removeFile(selection.files().size() - 1);
        serviceOnly.push_back(t.nsecsElapsed() / 1e6);
    }
    print("selection change, service alone", figuresOf(serviceOnly), 20);

    // The page on a window.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    LocaleSettings locales([] { return QList<PlatformLocale>(); });
    UiServices services;
    services.locales = &locales;
    services.selection = &selection;
    services.nearbyDevices = &nearby;
    // Declared after the services it works with, so the engine and its page are torn down while
    // those still exist.
    QQmlApplicationEngine engine;
    auto *context = new UiContext(services, &engine);
    engine.loadData(QByteArray(kWindow), QUrl(QStringLiteral("qrc:/bench.qml")));
    // value(0) yields null when loading failed and there is no root object.
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window) {
        std::fprintf(stderr, "the window did not load\n");
        return 1;
    }
    QQuickItem *page = window->findChild<QQuickItem *>(QStringLiteral("page"));
    auto *list = page->findChild<QQuickItem *>(QStringLiteral("sendList"));
    // Left untimed, so that this one-time cost does not fall into the samples below.
    window->grabWindow(); // first frame: components compiled, delegates made

    // Recomputing through the facade after a change of the selection (what the page sees).
    SendController &view = context->facade<SendController>();
    std::vector<double> recompute;
    for (int round = 0; round < 50; ++round) {
        QElapsedTimer t;
        t.start();
        // The same call as in the service-only loop, so the difference between the two figures is
        // what the view adds. No event loop runs in between: work that is queued for later would
        // not be counted.
        selection.removeFile(selection.files().size() - 1);
        recompute.push_back(t.nsecsElapsed() / 1e6);
    }
    print("selection change, view and models updated", figuresOf(recompute), 20);
    // 20 removals before the page and 50 after it: 10,000 files leave 9,930. This confirms that
    // the view followed the changes.
    if (view.view().files.size() != fileCount - 70)
        return 1;

    // Frames while scrolling through the device list, with the file panel expanded.
    QQmlProperty::write(page, QStringLiteral("filesPanelExpanded"), true);
    // Lets the layout take in the expanded panel before the content height is read.
    window->grabWindow();
    const double height = QQmlProperty::read(list, QStringLiteral("contentHeight")).toDouble();
    std::vector<double> frames;
    for (int round = 0; round < 120; ++round) {
        // Steps 173 px a round and wraps within the scrollable range. For a content height of
        // 2,680 the range is 2,000: round 11 is at 1,903 and round 12 wraps from 2,076 to 76. The
        // lower bound of 1 avoids fmod by zero when the content fits the window.
        QQmlProperty::write(list, QStringLiteral("contentY"),
            std::fmod(round * 173.0, std::max(1.0, height - 680)));
        QElapsedTimer t;
        t.start();
        // Renders and reads the image back before returning, so the timer covers the whole frame.
        // The scroll write itself lies outside it.
        const QImage frame = window->grabWindow();
        frames.push_back(t.nsecsElapsed() / 1e6);
        if (frame.isNull())
            return 1;
    }
    print("frame while scrolling (sync + render + read)", figuresOf(frames), 16);
    std::printf("devices listed: %d visible, content height %.0f px\n",
        QQmlProperty::read(view.visibleDevices(), QStringLiteral("count")).toInt(), height);
    return 0;
}
