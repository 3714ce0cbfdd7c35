/*
 * Runs dropped URIs through addDroppedUris against a harness showing the app root, then reads the
 * outcome from three places: the selection service, the home tab and the navigator's route depth.
 * The fixture hands its own selection service to the UI, so the tests can read directly what a
 * drop added. Files are written to a temporary directory before the drop, which is given the
 * folder's file URL.
 */
#include "tests/ui/support/uitestkit.h"
#include "transfer/selection/selectedfilesservice.h"
#include "ui/screens/home/homecontroller.h"
#include "ui/screens/send/selectedfilesmodel.h"
#include "ui/screens/send/sendcontroller.h"
#include "ui/screens/send/sendprompts.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

const char *const kAppRoot = "import Parcelo.Screens\nAppRoot { visible: true }\n";

class SendDropTest : public ::testing::Test
{
protected:
    // Declared ahead of the harness on purpose: the initializer of `h` calls services(), which
    // reads `stored` and takes the address of `selection`. Members are destroyed in reverse, so
    // both also outlive the UI that points at them.
    TestSettings stored;
    SelectedFilesService selection;
    UiHarness h {services(), kAppRoot};
    QTemporaryDir dir;

    UiServices services()
    {
        UiServices s;
        s.settings = stored.settings.get();
        s.persistence = stored.persistence;
        s.selection = &selection;
        return s;
    }

    // Creates missing parent folders first, so "folder/sub/b.txt" works in an empty directory. The
    // file closes when the function returns, so its content is on disk before a drop reads it.
    QString write(const QString &name)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
        return path;
    }

    RouteHandle *open(const char *type, bool kept)
    {
        RouteRequest request;
        request.type = QLatin1String(type);
        request.properties = {{QStringLiteral("title"), QStringLiteral("t")},
            {QStringLiteral("text"), QStringLiteral("x")}};
        request.keptOnPopToHome = kept;
        return h.navigator().show(std::move(request));
    }
};

// A drop closes what is open over the home screen and shows the Send tab, but a route kept
// on popToHome (the pairing request page waiting for this user's answer) stays open.
TEST_F(SendDropTest, AddsTheDroppedFilesAndShowsTheSendTabKeepingAWaitingRequest)
{
    ASSERT_NE(h.window(), nullptr);
    HomeController &home = h.ui().facade<HomeController>();
    home.selectTab(int(HomeTab::inbox));
    // A QPointer turns null when its route handle is destroyed, so `waiting` still being set after
    // the drop shows that the kept route survived.
    QPointer<RouteHandle> dialog = open("ConfirmDialog", false);
    QPointer<RouteHandle> waiting = open("ConfirmDialog", true);
    ASSERT_TRUE(waitUntil([&] { return h.navigator().depth() == 2; }));

    const QString a = write(QStringLiteral("folder/a.txt"));
    const QString b = write(QStringLiteral("folder/sub/b.txt"));
    write(QStringLiteral("folder/.hidden"));
    runTask(addDroppedUris(
        h.ui(), {QUrl::fromLocalFile(dir.filePath(QStringLiteral("folder"))).toString()}));

    QStringList paths;
    for (const CrossFile &file : selection.files())
        paths << file.path.value_or(QString());
    EXPECT_EQ(paths, QStringList({a, b}));
    EXPECT_TRUE(waitUntil([&] { return home.currentTab() == HomeTab::send; }));
    EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 1; }));
    EXPECT_TRUE(waiting);
    EXPECT_EQ(h.navigator().depth(), 1);
    EXPECT_EQ(h.ui().facade<SendController>().fileCount(), 2);
}

TEST_F(SendDropTest, URIsWithoutFilesChangeNothing)
{
    ASSERT_NE(h.window(), nullptr);
    HomeController &home = h.ui().facade<HomeController>();
    home.selectTab(int(HomeTab::inbox));
    runTask(addDroppedUris(h.ui(), {QStringLiteral("https://example.org/page")}));
    // The folder "empty" is never created, so this URL is local but leads to nothing on disk.
    runTask(addDroppedUris(
        h.ui(), {QUrl::fromLocalFile(dir.filePath(QStringLiteral("empty"))).toString()}));
    EXPECT_TRUE(selection.files().isEmpty());
    EXPECT_EQ(home.currentTab(), HomeTab::inbox);
}

} // namespace
