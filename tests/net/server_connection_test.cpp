// The HTTP/1.1 connection class driven over an in-memory transport: parsing, keep-alive,
// bodies as back-pressured streams, and the refusals that keep one peer from confusing
// or exhausting the server.
#include "net/server/httpconnection.h"
#include "net/server/memorytransport.h"
#include "net/server/requesthelpers.h"
#include "net/server/serverlimits.h"
#include "testutil.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <boost/beast/http.hpp>
#include <gtest/gtest.h>

using namespace parcelo;
namespace http = boost::beast::http;

namespace {

struct ParsedResponse
{
    int status = 0;
    QByteArray body;
    QByteArray connection;
    QByteArray contentLength;
};

// Splits what the server wrote into responses; interim 100 answers are kept too.
std::vector<ParsedResponse> parseResponses(QByteArray bytes, bool headRequest = false)
{
    // Only whole messages reach this list. The bytes are parsed from the front, and a response
    // that is still incomplete ends the loop without being added, so a caller that counts entries
    // counts finished answers.
    std::vector<ParsedResponse> out;
    while (!bytes.isEmpty()) {
        // A Beast parser handles a single message, so each response needs a fresh one.
        http::response_parser<http::string_body> parser;
        // An answer to HEAD may announce a content length but has no body. Without this flag the
        // parser would wait for bytes that never come and the answer would be dropped as
        // incomplete.
        parser.skip(headRequest);
        boost::beast::error_code ec;
        const auto used
            = parser.put(boost::asio::buffer(bytes.constData(), size_t(bytes.size())), ec);
        if (ec && ec != http::error::need_more)
            break;
        size_t total = used;
        // One put may stop after the header, so the remaining bytes are fed until the message is
        // done, the parser takes nothing more, or the input ends.
        while (!parser.is_done() && total < size_t(bytes.size())) {
            const auto n = parser.put(
                boost::asio::buffer(bytes.constData() + total, size_t(bytes.size()) - total), ec);
            if (ec || n == 0)
                break;
            total += n;
        }
        if (!parser.is_done() && !(parser.is_header_done() && parser.get().result_int() == 100))
            break;
        const auto &message = parser.get();
        ParsedResponse r;
        r.status = int(message.result_int());
        r.body = QByteArray::fromStdString(message.body());
        r.connection = QByteArray::fromStdString(std::string(message[http::field::connection]));
        r.contentLength
            = QByteArray::fromStdString(std::string(message[http::field::content_length]));
        out.push_back(r);
        // Drops exactly the bytes this message used, so that the next pipelined answer starts at
        // offset zero. The array is the function's own copy.
        bytes.remove(0, qsizetype(total));
    }
    return out;
}

// Handlers that a test controls: /hold waits for release() before reading its body.
class Gate : public QObject
{
    Q_OBJECT
public:
    // A signal is not remembered: a release while no handler is waiting is lost, so a test must
    // first have sent a request that got /hold as far as its wait.
    void release() { Q_EMIT released(); }
Q_SIGNALS:
    void released();
};

// Reads until an empty optional marks the end of the body; a RequestBodyError passes through to
// the caller. The body is held by reference, so the awaiting handler must keep its request alive,
// which its by-value pointer does.
QCoro::Task<QByteArray> readWhole(RequestBody &body)
{
    QByteArray all;
    while (auto chunk = co_await body.read())
        all += *chunk;
    co_return all;
}

// Wires one connection to four small routes and a memory transport. The handlers and the closed
// hook capture this, so a harness has to stay at its address while the connection lives.
struct Harness
{
    Gate gate;
    QByteArray lastBodyError;
    std::shared_ptr<Router> router = std::make_shared<Router>();
    // The tests push input and read output through this pointer, also after the connection has
    // reported closed, so the transport must still exist then.
    MemoryTransport *transport = new MemoryTransport;
    std::unique_ptr<HttpConnection> connection;
    bool closed = false;

    explicit Harness(std::optional<HttpConnection::Timeouts> timeouts = std::nullopt)
    {
        router->addRoute({"GET", "/hello",
            [](HttpRequestPtr r) -> QCoro::Task<HttpResponse> {
                co_return HttpResponse::text(200, "hi " + r->query.query().toUtf8());
            },
            std::nullopt});
        // The last argument of this route caps its body at 1000 bytes; the 413 test probes it with
        // 1000 and 1001.
        router->addRoute({"POST", "/read",
            [this](HttpRequestPtr r) -> QCoro::Task<HttpResponse> {
                try {
                    co_return HttpResponse::text(200, co_await readWhole(*r->body));
                } catch (const RequestBodyError &e) {
                    // Keeps the text for the test, then rethrows, so the connection still sees the
                    // failure and decides what the peer gets.
                    lastBodyError = e.what();
                    throw;
                }
            },
            1000});
        router->addRoute({"POST", "/ignore",
            [](HttpRequestPtr) -> QCoro::Task<HttpResponse> {
                co_return HttpResponse::text(202, "ignored");
            },
            std::nullopt});
        router->addRoute({"POST", "/hold",
            [this](HttpRequestPtr r) -> QCoro::Task<HttpResponse> {
                // Suspends before the first read, so arriving body bytes have no consumer until
                // the test releases the gate.
                co_await qCoro(&gate, &Gate::released);
                const QByteArray all = co_await readWhole(*r->body);
                co_return HttpResponse::text(200, QByteArray::number(all.size()));
            },
            std::nullopt});
        connection = std::make_unique<HttpConnection>(
            transport, router, HttpConnection::Peer {QHostAddress::LocalHost, 5000, {}});
        // The hook and the time-outs are set before start(), so an early close is not missed and
        // the first wait already uses the test's values.
        QObject::connect(connection.get(), &HttpConnection::closed, [this] { closed = true; });
        if (timeouts)
            connection->setTimeouts(*timeouts);
        connection->start();
    }
    void send(const QByteArray &bytes) { transport->receive(bytes); }
    std::vector<ParsedResponse> responses(bool head = false)
    {
        // Parses everything written since the start on each call, so the count is cumulative: a
        // size that stays at 1 means nothing further was sent.
        return parseResponses(transport->written(), head);
    }
    // Handlers resume on the event loop: wait until that many answers are out.
    std::vector<ParsedResponse> awaitResponses(size_t count)
    {
        // The wait's result is dropped. After three seconds the caller gets whatever is there,
        // possibly too few answers, so check the size or use at() before reading an entry.
        test::waitUntil([&] { return responses().size() >= count; }, std::chrono::seconds(3));
        return responses();
    }
};

TEST(ServerConnection, AnswersPipelinedRequestsInOrderAndKeepsTheConnection)
{
    Harness h;
    h.send("GET /hello?a=1 HTTP/1.1\r\nHost: x\r\n\r\nGET /hello?b=2 HTTP/1.1\r\nHost: x\r\n\r\n");
    // No wait is needed: /hello never suspends, so both answers are expected by the time send()
    // returns.
    const auto responses = h.responses();
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[0].body, "hi a=1");
    EXPECT_EQ(responses[1].body, "hi b=2");
    // HTTP/1.1 connections persist by default, so a missing Connection header means the connection
    // is kept.
    EXPECT_TRUE(responses[1].connection.isEmpty());
    EXPECT_FALSE(h.closed);
    EXPECT_EQ(h.connection->requestsServed(), 2);
}

TEST(ServerConnection, RequestSplitIntoSingleBytesIsParsed)
{
    Harness h;
    const QByteArray request
        = "POST /read HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
          "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n";
    // Every token is cut at every possible place, including chunk sizes and the CR LF pairs. The
    // chunks of 5 and 6 bytes must still join into the 11 bytes of "hello world".
    for (char c : request)
        h.send(QByteArray(1, c));
    const auto responses = h.awaitResponses(1);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].status, 200);
    EXPECT_EQ(responses[0].body, "hello world");
    EXPECT_FALSE(h.closed);
}

TEST(ServerConnection, RefusesWhatItCannotParseSafelyAndCloses)
{
    struct Case
    {
        const char *name;
        QByteArray request;
        int status;
    };
    // The padding alone is as long as the limit, so the request line and field name push the
    // header over it.
    const QByteArray hugeHeader
        = "GET /hello HTTP/1.1\r\nX-Pad: " + QByteArray(int(kMaxHeaderBytes), 'a') + "\r\n\r\n";
    const std::vector<Case> cases = {
        {"length and chunked together",
            "POST /read HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: "
            "chunked\r\n\r\n0\r\n\r\n",
            400},
        {"chunked then length",
            "POST /read HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: "
            "5\r\n\r\n0\r\n\r\n",
            400},
        {"two different lengths",
            "POST /read HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", 400},
        {"transfer coding other than chunked",
            "POST /read HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\nxx", 400},
        {"garbage request line", "HELLO\r\n\r\n", 400},
        {"absolute target", "GET http://evil/hello HTTP/1.1\r\n\r\n", 400},
        {"header over the limit", hugeHeader, 431},
        {"bad chunk size",
            "POST /read HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n",
            400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.send(c.request);
        ASSERT_TRUE(test::waitUntil([&] { return h.closed; }, std::chrono::seconds(3)));
        const auto responses = h.responses();
        // Exactly one answer: whatever follows the refused part must not be taken for another
        // request, since the server no longer knows where one would begin.
        ASSERT_EQ(responses.size(), 1u);
        EXPECT_EQ(responses[0].status, c.status);
        EXPECT_EQ(responses[0].connection, "close");
    }
}

TEST(ServerConnection, UnknownRoutesAndHead)
{
    struct Case
    {
        QByteArray request;
        int status;
        QByteArray body;
    };
    // Routes match on method and exact path. A known path with the wrong method, a trailing slash
    // or different letter case gets the same 404 as an unknown path.
    const std::vector<Case> cases = {
        {"GET /nowhere HTTP/1.1\r\n\r\n", 404, "Route not found"},
        {"POST /hello HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 404, "Route not found"},
        {"GET /read HTTP/1.1\r\n\r\n", 404, "Route not found"},
        {"GET /hello/ HTTP/1.1\r\n\r\n", 404, "Route not found"},
        {"GET /HELLO HTTP/1.1\r\n\r\n", 404, "Route not found"},
    };
    for (const Case &c : cases) {
        Harness h;
        h.send(c.request);
        const auto responses = h.responses();
        ASSERT_EQ(responses.size(), 1u) << c.request.constData();
        EXPECT_EQ(responses[0].status, c.status);
        EXPECT_EQ(responses[0].body, c.body);
    }

    // Only GET is registered for /hello, yet HEAD is answered from it. The body would be "hi x",
    // hence length 4. The raw bytes are checked because the blank line must be the very last thing
    // written.
    Harness h;
    h.send("HEAD /hello?x HTTP/1.1\r\n\r\n");
    const QByteArray raw = h.transport->written();
    EXPECT_TRUE(raw.contains("content-length: 4\r\n")) << raw.constData();
    EXPECT_TRUE(raw.endsWith("\r\n\r\n")) << "HEAD answer carries no body";
    EXPECT_FALSE(h.closed);
}

TEST(ServerConnection, BodyOverTheRouteLimitIsRefusedWith413AndTheConnectionEnds)
{
    // The first request announces its 1001 bytes up front; the second reveals them only in the
    // chunk header, where 3e9 is hexadecimal for 3*256 + 14*16 + 9 = 1001. Both must end the same
    // way.
    for (const QByteArray &request :
        QList<QByteArray> {QByteArray("POST /read HTTP/1.1\r\nContent-Length: 1001\r\n\r\n")
                + QByteArray(1001, 'x'),
            QByteArray("POST /read HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3e9\r\n")
                + QByteArray(1001, 'x') + "\r\n0\r\n\r\n"}) {
        Harness h;
        h.send(request);
        const auto responses = h.awaitResponses(1);
        ASSERT_EQ(responses.size(), 1u);
        EXPECT_EQ(responses[0].status, 413);
        EXPECT_EQ(responses[0].body, R"({"message":"Request body too large"})");
        EXPECT_EQ(responses[0].connection, "close");
    }
    // The limit is inclusive: a body of exactly 1000 bytes is still accepted.
    Harness exact;
    exact.send(
        QByteArray("POST /read HTTP/1.1\r\nContent-Length: 1000\r\n\r\n") + QByteArray(1000, 'x'));
    ASSERT_EQ(exact.awaitResponses(1).size(), 1u);
    EXPECT_EQ(exact.responses()[0].status, 200);
}

TEST(ServerConnection, AnswerThatLeavesTheBodyUnreadClosesAfterLingering)
{
    Harness h;
    // Only 1000 of the announced 100000 bytes are sent, so the next 99000 still belong to this
    // body, even where they look like a request line.
    h.send("POST /ignore HTTP/1.1\r\nContent-Length: 100000\r\n\r\n" + QByteArray(1000, 'x'));
    auto responses = h.responses();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].status, 202);
    EXPECT_EQ(responses[0].connection, "close");
    // The rest of the body still arriving is swallowed, never parsed as a request.
    h.send(QByteArray(5000, 'y') + "GET /hello HTTP/1.1\r\n\r\n");
    EXPECT_EQ(h.responses().size(), 1u);
    EXPECT_TRUE(test::waitUntil([&] { return h.closed; }, std::chrono::seconds(5)));
}

TEST(ServerConnection, SlowHandlerStopsTheConnectionReadingInsteadOfBuffering)
{
    Harness h;
    // 10 MiB is exactly 160 pieces of 64 KiB, so the loop below sends precisely the announced
    // length.
    const qint64 total = 10 * 1024 * 1024;
    h.send("POST /hold HTTP/1.1\r\nContent-Length: " + QByteArray::number(total) + "\r\n\r\n");
    const QByteArray piece(64 * 1024, 'z');
    for (qint64 sent = 0; sent < total; sent += piece.size())
        h.send(piece);
    // Nearly all of it must still wait in the transport: the connection read at most
    // its body buffer plus one read ahead.
    const qint64 taken = total - h.transport->unreadBytes();
    EXPECT_LE(taken, kMaxBufferedBodyBytes + 2 * kMaxBodyChunkBytes);
    EXPECT_LE(h.connection->bufferedInputBytes(), kMaxBodyChunkBytes);

    // Once the handler reads, room appears in the body buffer and the connection must resume
    // pulling from the transport until nothing is left.
    h.gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return !h.responses().empty(); }));
    EXPECT_EQ(h.responses()[0].body, QByteArray::number(total));
    EXPECT_EQ(h.transport->unreadBytes(), 0);
}

// The minimum-rate watch judges a sender by the bytes the connection counts: body bytes
// that arrive after the head are read straight into the body's blocks, and must be counted
// as well, or a steady upload looks stalled once its grace time ends.
TEST(ServerConnection, CountsEveryBodyByteItReceives)
{
    Harness h;
    const QByteArray head = "POST /hold HTTP/1.1\r\nContent-Length: 3145728\r\n\r\n";
    h.send(head);
    ASSERT_EQ(h.connection->progressSample().bytesIn, head.size());
    // Opened before any body byte arrives, so the handler is already reading when the pieces come.
    // This needs the handler to have reached its wait during send(head).
    h.gate.release();
    const QByteArray piece(64 * 1024, 'c');
    for (int i = 0; i < 48; ++i) {
        h.send(piece);
        // Lets the handler resume and drain after each piece, so the body keeps flowing instead of
        // hitting the buffer limit. The 48 pieces of 65536 bytes make up the 3145728 announced.
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(h.awaitResponses(1).at(0).body, "3145728");
    EXPECT_EQ(h.connection->progressSample().bytesIn, head.size() + 3145728);
}

TEST(ServerConnection, SendsContinueOnlyWhenTheHandlerWantsTheBody)
{
    Harness reading;
    reading.send("POST /read HTTP/1.1\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n");
    EXPECT_TRUE(reading.transport->written().startsWith("HTTP/1.1 100 Continue\r\n\r\n"));
    reading.send("abc");
    // The interim 100 counts as a response here, so the real answer is the second one, at index 1.
    const auto responses = reading.awaitResponses(2);
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[1].body, "abc");

    Harness ignoring;
    // The handler answers without reading, so the client is never told to send. The connection
    // must end, as the server cannot know whether the three bytes will still follow.
    ignoring.send("POST /ignore HTTP/1.1\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n");
    const QByteArray raw = ignoring.transport->written();
    EXPECT_FALSE(raw.contains("100 Continue"));
    EXPECT_TRUE(raw.contains("connection: close"));
}

TEST(ServerConnection, PeerClosingMidBodyFailsTheHandlersRead)
{
    Harness h;
    h.send("POST /read HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
    h.transport->finishInput();
    // Waits for both conditions, because the close and the handler's resumption on the event loop
    // need not happen together.
    EXPECT_TRUE(test::waitUntil(
        [&] { return h.closed && !h.lastBodyError.isEmpty(); }, std::chrono::seconds(3)));
    EXPECT_EQ(h.lastBodyError, "Connection closed before the body ended");
}

TEST(ServerConnection, HalfClosedClientStillGetsItsAnswer)
{
    Harness h;
    h.send("POST /read HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc");
    // Unlike the previous test, all three body bytes are in before the input ends. The request is
    // complete, so it is answered, with "close" because no further request can come.
    h.transport->finishInput();
    const auto responses = h.awaitResponses(1);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].body, "abc");
    EXPECT_EQ(responses[0].connection, "close");
}

TEST(ServerConnection, SilentOrStalledPeersAreDisconnected)
{
    using namespace std::chrono;
    // Short time-outs stand in for the server's seconds; what matters is which wait
    // each phase is bounded by.
    const HttpConnection::Timeouts shortTimeouts {
        milliseconds(150), milliseconds(300), milliseconds(150), milliseconds(150)};
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool expectAnswer;
    };
    const std::vector<Case> cases = {
        {"never sends a byte", "", false},
        {"header never completes", "GET /hello HTTP/1.1\r\nHost: x\r\n", false},
        {"kept alive after an answer, then silent", "GET /hello HTTP/1.1\r\n\r\n", true},
        {"body stalls half way", "POST /read HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(shortTimeouts);
        h.send(c.bytes);
        // Started after send(), when /hello has already been answered, so it measures only the
        // silence that follows.
        QElapsedTimer elapsed;
        elapsed.start();
        ASSERT_TRUE(test::waitUntil([&] { return h.closed; }, seconds(3)));
        EXPECT_EQ(h.responses().size(), c.expectAnswer ? 1u : 0u);
        // Three of the time-outs are 150 ms and one is 300 ms. A close after at least 250 ms can
        // therefore only come from the longer one.
        if (c.expectAnswer)
            EXPECT_GE(elapsed.elapsed(), 250)
                << "the keep-alive wait, not the header time-out, applies";
        // Selects the stalled body case by the start of its name, so renaming that case would
        // silently skip this check.
        if (QByteArray(c.name).startsWith("body"))
            EXPECT_TRUE(test::waitUntil([&] { return !h.lastBodyError.isEmpty(); }));
    }
}

TEST(ServerConnection, HandlerThatWaitsForAPersonIsNotTimedOut)
{
    using namespace std::chrono;
    Harness h(HttpConnection::Timeouts {
        milliseconds(100), milliseconds(100), milliseconds(100), milliseconds(100)});
    h.send("POST /hold HTTP/1.1\r\nContent-Length: 2\r\n\r\nok");
    // Runs the event loop for four times the length of each time-out, so any timer still armed
    // would have fired.
    QTest::qWait(400);
    EXPECT_FALSE(h.closed) << "a complete request waits for its handler without limit";
    h.gate.release();
    EXPECT_EQ(h.awaitResponses(1).at(0).body, "2");
}

} // namespace

#include "server_connection_test.moc"
