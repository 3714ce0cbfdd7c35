// The request body as a stream fed in several pieces: the reader waits between pieces
// and must see every byte once, the end, or the failure.
#include "net/server/requestbody.h"
#include "net/server/serverlimits.h"
#include "testutil.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <variant>

using namespace parcelo;

namespace {

QCoro::Task<QByteArray> readWhole(RequestBody &body)
{
    QByteArray all;
    while (auto chunk = co_await body.read())
        all += *chunk;
    co_return all;
}

// One step of the producer, run from the event loop after the reader has started waiting.
using Step
    = std::variant<QByteArray, RequestBodyError::Kind, std::monostate>; // bytes, failure, end

struct FeedCase
{
    const char *name;
    std::vector<Step> steps;
    std::optional<qint64> limit;
    QByteArray expected; // when the read succeeds
    std::optional<RequestBodyError::Kind> failure; // when it fails
};

class RequestBodyFeedTest : public ::testing::TestWithParam<FeedCase>
{
};

TEST_P(RequestBodyFeedTest, ReaderSeesPiecesFromLaterEvents)
{
    const FeedCase &c = GetParam();
    RequestBody body;
    body.setLimit(c.limit);
    // Each step runs on its own turn of the loop, so the reader has suspended in between.
    int delay = 0;
    for (const Step &step : c.steps) {
        QTimer::singleShot(++delay, &body, [&body, step] {
            if (const auto *bytes = std::get_if<QByteArray>(&step))
                body.append(*bytes);
            else if (const auto *kind = std::get_if<RequestBodyError::Kind>(&step))
                body.fail(*kind);
            else
                body.finish();
        });
    }
    if (c.failure) {
        try {
            test::runTask(readWhole(body));
            FAIL() << "read succeeded";
        } catch (const RequestBodyError &e) {
            EXPECT_EQ(e.kind(), *c.failure);
        }
    } else {
        EXPECT_EQ(test::runTask(readWhole(body)), c.expected);
        EXPECT_TRUE(body.isFullyConsumed());
    }
}

const QByteArray kLargePiece(kMaxBodyChunkBytes + 10, 'z');

INSTANTIATE_TEST_SUITE_P(Pieces, RequestBodyFeedTest,
    ::testing::Values(FeedCase {"ThreePiecesThenEnd",
                          {QByteArray("ab"), QByteArray("cd"), QByteArray("e"), std::monostate {}},
                          std::nullopt, "abcde", std::nullopt},
        FeedCase {"PieceLargerThanOneChunk", {kLargePiece, QByteArray("!"), std::monostate {}},
            std::nullopt, kLargePiece + "!", std::nullopt},
        FeedCase {"EmptyBody", {std::monostate {}}, std::nullopt, "", std::nullopt},
        FeedCase {"ConnectionBreaksMidway", {QByteArray("ab"), RequestBodyError::Kind::Aborted},
            std::nullopt, {}, RequestBodyError::Kind::Aborted},
        FeedCase {"SecondPiecePassesTheLimit", {QByteArray("abc"), QByteArray("def")}, 4, {},
            RequestBodyError::Kind::TooLarge}),
    [](const ::testing::TestParamInfo<FeedCase> &info) { return std::string(info.param.name); });

// The handler that a woken reader finishes may free the body (caught by memory checkers).
TEST(RequestBodyTest, ReaderMayFreeTheBodyWhenResumed)
{
    auto body = std::make_unique<RequestBody>();
    bool done = false;
    auto reader = [](std::unique_ptr<RequestBody> &owned, bool &finished) -> QCoro::Task<> {
        const auto chunk = co_await owned->read();
        EXPECT_EQ(chunk, std::optional<QByteArray>("x"));
        owned.reset();
        finished = true;
    }(body, done);
    QCoreApplication::processEvents();
    RequestBody *raw = body.get();
    raw->append("x");
    EXPECT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(body, nullptr);
}

} // namespace

namespace {

// The connection's side: fill the writable space with a pattern, as much as offered.
qint64 fill(RequestBody &body, qint64 bytes, char pattern)
{
    qint64 done = 0;
    while (done < bytes) {
        const std::span<char> room = body.writableSpace();
        if (room.empty())
            break;
        const qint64 n = std::min<qint64>(qint64(room.size()), bytes - done);
        std::fill_n(room.data(), n, pattern);
        body.commit(n);
        done += n;
    }
    return done;
}

} // namespace

// Bytes go to the reader in whole blocks, one waiting and one filling at most, and a block
// handed back is filled again in place.
TEST(RequestBodyTest, ReaderGetsWholeBlocksAndTheProducerStopsWhenTwoAreHeld)
{
    RequestBody body;
    EXPECT_EQ(fill(body, 3 * kBodyBlockBytes, 'a'), 2 * kBodyBlockBytes);
    EXPECT_FALSE(body.wantsMoreData());
    EXPECT_EQ(body.bufferedBytes(), kMaxBufferedBodyBytes);

    std::optional<QByteArray> first = test::runTask(body.read());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), kBodyBlockBytes);
    EXPECT_TRUE(body.wantsMoreData()); // the full block moved up; a new one can fill
    const char *firstData = first->constData();
    body.recycle(std::move(*first));
    EXPECT_EQ(body.writableSpace().data(), firstData);

    EXPECT_EQ(fill(body, kBodyBlockBytes / 2, 'b'), kBodyBlockBytes / 2);
    body.finish();
    const std::optional<QByteArray> second = test::runTask(body.read());
    const std::optional<QByteArray> last = test::runTask(body.read());
    ASSERT_TRUE(second && last);
    EXPECT_EQ(*second, QByteArray(kBodyBlockBytes, 'a'));
    EXPECT_EQ(*last, QByteArray(kBodyBlockBytes / 2, 'b'));
    EXPECT_EQ(test::runTask(body.read()), std::nullopt);
    EXPECT_TRUE(body.isFullyConsumed());
}

// A slow sender's few bytes reach a waiting reader after a short wait, not only once a
// block is full.
TEST(RequestBodyTest, BytesThatWaitAreHandedOverWithoutABlockOrAnEnd)
{
    RequestBody body;
    QTimer::singleShot(1, &body, [&body] { fill(body, 10, 's'); });
    QElapsedTimer clock;
    clock.start();
    const std::optional<QByteArray> chunk = test::runTask(body.read());
    EXPECT_EQ(chunk, std::optional<QByteArray>(QByteArray(10, 's')));
    EXPECT_LT(clock.elapsed(), 5000);
}
