/*
 * Checks the two steps that turn a drop into files: collecting URIs from the dropped items, then
 * listing the paths behind those URIs. Items are read through callbacks that may come late or not
 * at all, so a fake reader plays each outcome and a helper spins the event loop until the drop has
 * finished. The listing tests run on real files in a temporary folder.
 */
#include "core/log/logger.h"
#include "ui/screens/send/dropreading.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace parcelo;
using namespace std::chrono_literals;

namespace {

// Made on first use and kept until the program ends, so a reading that outlives one test can still
// refer to it.
const Logger &logger()
{
    static const Logger l(QStringLiteral("HomePage"));
    return l;
}

// A reader that answers with a value or an error after a delay, never answers, reports
// that it cannot read, or throws.
class FakeReader : public DroppedItemReader
{
public:
    enum class Kind { value, error, silent, noRead, throws };
    FakeReader(Kind kind, QString value = {}, int delayMs = 0)
        : m_kind(kind)
        , m_value(std::move(value))
        , m_delay(delayMs)
    {
    }
    // True promises an answer through one of the callbacks, false says that none will come.
    bool requestUri(ValueFn onValue, ErrorFn onError) override
    {
        switch (m_kind) {
        case Kind::value:
            // Even with no delay the answer comes from the event loop, after requestUri has
            // returned. The callback and value are copied because the timer may outlast this
            // reader.
            QTimer::singleShot(m_delay, [onValue, v = m_value] { onValue(v); });
            return true;
        case Kind::error:
            QTimer::singleShot(m_delay, [onError] { onError(QStringLiteral("broken")); });
            return true;
        case Kind::silent:
            m_kept = std::move(onValue); // answers only if the test says so
            return true;
        case Kind::noRead:
            return false;
        case Kind::throws:
            throw std::runtime_error("no reader today");
        }
        return false;
    }
    void answerLate(const QString &value)
    {
        // Empty unless a silent reader has been asked for its URI.
        if (m_kept)
            m_kept(value);
    }

private:
    Kind m_kind;
    QString m_value;
    int m_delay;
    ValueFn m_kept;
};

DroppedItem item(FakeReader::Kind kind, const char *value = "", int delay = 0)
{
    return {std::make_shared<FakeReader>(kind, QLatin1String(value), delay)};
}

// Runs a drop and waits until it finished (or a second passed); the URIs it handed over.
std::optional<QStringList> read(QList<DroppedItem> items, std::chrono::milliseconds timeout = 200ms)
{
    // Stays empty when the callback is never called, which callers can tell from an empty list.
    std::optional<QStringList> result;
    bool finished = false;
    DropReading::start(
        std::move(items), logger(),
        [&](QStringList uris) {
            result = uris;
            finished = true;
        },
        timeout);
    // The callback writes to locals of this function, so the wait has to outlast the reading: 1000
    // ms against a time-out of 200 ms.
    QTest::qWaitFor([&] { return finished; }, 1000);
    return result;
}

using K = FakeReader::Kind;

TEST(DropReading, ValuesInTheOrderTheyArrive)
{
    // Given as slow, fast, now, with delays of 60, 5 and 0 ms, so the expected order is the
    // reverse of the order in the drop.
    const auto uris = read({item(K::value, "file:///slow", 60), item(K::value, "file:///fast", 5),
        item(K::value, "file:///now", 0)});
    ASSERT_TRUE(uris);
    EXPECT_EQ(*uris, QStringList({"file:///now", "file:///fast", "file:///slow"}));
}

TEST(DropReading, EachFailingItemFailsAlone)
{
    // Kept here as well as in the item, so that the test can make it answer after the drop has
    // finished.
    auto silent = std::make_shared<FakeReader>(K::silent);
    const auto uris = read({item(K::value, "file:///a"), {silent}, {nullptr}, item(K::error),
                               item(K::noRead), item(K::throws), item(K::value, "file:///b", 10)},
        100ms);
    ASSERT_TRUE(uris); // the silent item timed out; the others still count
    EXPECT_EQ(*uris, QStringList({"file:///a", "file:///b"}));
    silent->answerLate(QStringLiteral("file:///late")); // ignored after its time-out
}

TEST(DropReading, NothingReadMeansNothingHappens)
{
    EXPECT_FALSE(read({}));
    // When each item fails, the callback is not called at all, not even with an empty list.
    EXPECT_FALSE(read({{nullptr}, item(K::noRead), item(K::error)}));
}

// Creates the missing folders too, and returns the path so that tests can build their expected
// lists from it.
QString write(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
}

TEST(DroppedPaths, FoldersListedWithoutHiddenNamesFilesTakenAsTheyAre)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("drop"));
    const QString plain = write(root + QStringLiteral("/plain.txt"));
    write(root + QStringLiteral("/.hidden"));
    const QString nested = write(root + QStringLiteral("/sub/inner.txt"));
    const QString inHidden = write(root + QStringLiteral("/.git/config")); // its own name counts
    const QString single = write(dir.filePath(QStringLiteral(".env")));

    // A hidden name is skipped only when found inside a folder: ".hidden" is left out, while
    // ".env", dropped by itself, is taken. The web address and the empty string add no path.
    const DroppedPaths found = listDroppedPaths(
        {QUrl::fromLocalFile(root).toString(), QUrl::fromLocalFile(single).toString(),
            QStringLiteral("https://example.org/x"), QString()});
    EXPECT_FALSE(found.overLimit);
    // A folder's own files come before those of its subfolders.
    EXPECT_EQ(found.paths, QStringList({plain, inHidden, nested, single}));
}

TEST(DroppedPaths, ASymbolicLinkLoopEnds)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("loop"));
    const QString file = write(root + QStringLiteral("/a/file.txt"));
    // Through the two links the file can also be reached as a/back/a/file.txt and again/file.txt,
    // yet it must be listed once, under its direct path.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/a/back"))); // a/back -> loop
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/a"), root + QStringLiteral("/again")));
    const DroppedPaths found = listDroppedPaths({QUrl::fromLocalFile(root).toString()});
    EXPECT_FALSE(found.overLimit);
    EXPECT_EQ(found.paths, QStringList({file}));
}

TEST(DroppedPaths, PastTheLimitNothingIsTaken)
{
    QTemporaryDir dir;
    for (int i = 0; i < 5; ++i)
        write(dir.filePath(QStringLiteral("many/f%1").arg(i)));
    const QString extra = write(dir.filePath(QStringLiteral("extra.txt")));
    const QString folder = QUrl::fromLocalFile(dir.filePath(QStringLiteral("many"))).toString();

    EXPECT_EQ(listDroppedPaths({folder}, 5).paths.size(), 5); // at the limit
    // The limit counts across the whole drop: five files from the folder and one more make six,
    // and then even the first five are not returned.
    const DroppedPaths over = listDroppedPaths({folder, QUrl::fromLocalFile(extra).toString()}, 5);
    EXPECT_TRUE(over.overLimit);
    EXPECT_TRUE(over.paths.isEmpty());
    EXPECT_TRUE(listDroppedPaths({folder}, 4).overLimit);
}

} // namespace
