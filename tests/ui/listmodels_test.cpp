// The list models of the Send tab and the device screens under QAbstractItemModelTester:
// every change they announce (rows replaced, changed in place, progress, a shorter or
// longer window on the selection) keeps the model consistent with what it tells the views.
#include "tests/ui/support/uitestkit.h"
#include "transfer/selection/selectedfilesservice.h"
#include "ui/screens/devices/devicerowsmodel.h"
#include "ui/screens/send/selectedfilesmodel.h"
#include "ui/screens/send/sendcontroller.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

using Tester = QAbstractItemModelTester;
// In this mode a model that contradicts its own signals ends the test run at once. The tester
// listens from the moment it is created, so each change made afterwards is checked even where no
// EXPECT follows.
constexpr auto kFatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

Device device(const QString &ip, const QString &fingerprint)
{
    Device d;
    d.ip = ip;
    d.port = 53317;
    d.fingerprint = fingerprint;
    d.alias = QStringLiteral("Device ") + ip;
    return d;
}

TEST(ScreenListModels, DeviceRowsReplaceAndKeep)
{
    DeviceRowsModel model;
    Tester tester(&model, kFatal);
    const DeviceRow a {QStringLiteral("fa"), QStringLiteral("A"), 1, QStringLiteral("10.0.0.1")};
    const DeviceRow b {QStringLiteral("fb"), QStringLiteral("B"), 2, QStringLiteral("10.0.0.2")};
    // Each list is a step from the one before it: filling an empty model, setting equal rows
    // again, losing the first row, losing the last one, and filling up in another order.
    for (const QList<DeviceRow> &rows : {QList<DeviceRow> {a, b}, QList<DeviceRow> {a, b},
             QList<DeviceRow> {b}, QList<DeviceRow> {}, QList<DeviceRow> {b, a}}) {
        model.setRows(rows);
        EXPECT_EQ(model.rows(), rows);
        EXPECT_EQ(model.rowCount(), rows.size());
    }
}

TEST(ScreenListModels, SendDevicesFollowDevicesAndProgress)
{
    SendDeviceModel model;
    Tester tester(&model, kFatal);
    const PairedLookup none {{}};
    const Device a = device(QStringLiteral("10.0.0.1"), QStringLiteral("fa"));
    const Device b = device(QStringLiteral("10.0.0.2"), QStringLiteral("fb"));
    Device renamed = a;
    renamed.alias = QStringLiteral("Renamed");
    TransferProgressInfo progress;
    progress.totalBytes = 100;
    progress.transferredBytes = 40;

    model.setDevices({a, b}, none);
    model.setProgress({{a.ip, progress}});
    EXPECT_TRUE(model.index(0).data(SendDeviceModel::ProgressRole).isValid());
    model.setDevices({renamed, b}, none); // same places: changed in place
    EXPECT_EQ(model.index(0).data(SendDeviceModel::NameRole).toString(), QStringLiteral("Renamed"));
    // The device goes while its progress is still set, so for a moment the model holds progress
    // for an address that has no row.
    model.setDevices({b}, none);
    model.setProgress({});
    model.setDevices({}, none);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(ScreenListModels, SelectedFilesFollowTheSelectionAndTheLimit)
{
    SelectedFilesService selection;
    UiServices services;
    services.selection = &selection;
    UiHarness h(std::move(services));
    // The model is made from QML because that is how it gets its limit and finds the selection
    // service of the harness. The object is declared after the harness and the tester after the
    // object, so they are destroyed before what they depend on.
    QQmlComponent component(&h.engine());
    component.setData("import Parcelo.Screens\nSelectedFilesModel { limit: 2 }",
        QUrl(QStringLiteral("qrc:/m.qml")));
    std::unique_ptr<QObject> object(component.create());
    auto *model = qobject_cast<SelectedFilesModel *>(object.get());
    ASSERT_NE(model, nullptr) << component.errorString().toStdString();
    Tester tester(model, kFatal);

    const auto add = [&](const QString &name) {
        // The converter takes the name by value. A coroutine keeps its parameters in its own
        // frame, so the name stays valid even if the coroutine is suspended, which a reference
        // would not guarantee.
        const std::function<QCoro::Task<CrossFile>(QString)> convert
            = [](QString n) -> QCoro::Task<CrossFile> {
            CrossFile file;
            file.name = n;
            file.size = 10;
            file.path = QStringLiteral("/tmp/") + n;
            co_return file;
        };
        runTask(selection.addFiles(QList<QString> {name}, convert));
    };
    add(QStringLiteral("a.txt"));
    add(QStringLiteral("b.txt"));
    add(QStringLiteral("c.txt"));
    EXPECT_EQ(model->rowCount(), 2) << "a window of two on three files";
    // A limit of -1 lifts the window, and the third file has to be announced as a new row.
    model->setLimit(-1);
    EXPECT_EQ(model->rowCount(), 3);
    // The selection itself is changed, not the model. The row of a.txt goes and b.txt moves up to
    // row 0.
    selection.removeFile(0);
    EXPECT_EQ(
        model->index(0).data(SelectedFilesModel::NameRole).toString(), QStringLiteral("b.txt"));
    selection.clearFiles();
    EXPECT_EQ(model->rowCount(), 0);
}

} // namespace
