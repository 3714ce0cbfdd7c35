/*
 * Checks the single line of text that describes a failed peer request. One builder makes results
 * for a peer that answered with an error status, the other for a request that got no answer. A
 * table passes both kinds to describeRequestError and compares the exact string: an answer becomes
 * a bracketed status with text taken from its body, while a missing answer keeps its own error
 * text.
 */
#include "net/http/requesterrordescription.h"

#include <gtest/gtest.h>

using namespace parcelo;
using Json = nlohmann::ordered_json;

namespace {

PeerHttpResult answer(int status, Json body)
{
    PeerHttpResult result;
    result.failure = PeerHttpFailure::Status;
    result.status = status;
    result.body = std::move(body);
    // Differs from the expected string of each answered case, so a description that used this text
    // instead of the status and body would fail.
    result.errorText = QStringLiteral("The peer answered with status ") + QString::number(status);
    return result;
}

PeerHttpResult noAnswer(PeerHttpFailure failure, const QString &text)
{
    PeerHttpResult result;
    result.failure = failure;
    result.errorText = text;
    return result;
}

} // namespace

TEST(RequestErrorDescriptionTest, DescribesAnswersAndFailures)
{
    struct Case
    {
        const char *name;
        PeerHttpResult result;
        QString expected;
    };
    // A nullptr body is JSON null and leaves the bare status with no trailing space, while
    // Json::object() is an empty object and is printed as {}.
    const std::vector<Case> cases = {
        {"message only", answer(423, Json {{"message", "Password required"}}),
            QStringLiteral("[423] Password required")},
        {"message and code", answer(400, Json {{"message", "Bad size"}, {"code", "SIZE_MISMATCH"}}),
            QStringLiteral("[400/SIZE_MISMATCH] Bad size")},
        {"text body", answer(500, Json("Internal Server Error")),
            QStringLiteral("[500] Internal Server Error")},
        {"code that is not text is ignored", answer(409, Json {{"message", "Busy"}, {"code", 7}}),
            QStringLiteral("[409] Busy")},
        {"object without message shows the object", answer(403, Json::object()),
            QStringLiteral("[403] {}")},
        {"no body", answer(404, nullptr), QStringLiteral("[404]")},
        {"time-out keeps its own text",
            noAnswer(
                PeerHttpFailure::ReceiveTimeout, QStringLiteral("Receiving the answer timed out")),
            QStringLiteral("Receiving the answer timed out")},
        {"cancel keeps its own text",
            noAnswer(PeerHttpFailure::Cancelled, QStringLiteral("Request cancelled")),
            QStringLiteral("Request cancelled")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describeRequestError(c.result), c.expected);
    }
}
