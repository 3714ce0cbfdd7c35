/*
 * Builds the text from the status and whatever the JSON type of the body offers, falling back to
 * the body's own JSON where it holds no string message.
 */
#include "net/http/requesterrordescription.h"

namespace parcelo {

using namespace Qt::StringLiterals;

namespace {

QString textOf(const nlohmann::ordered_json &value)
{
    // Throws if the value is not a string, so callers test is_string() first.
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

QString describeRequestError(const PeerHttpResult &result)
{
    if (!result.hasAnswer())
        return result.errorText;

    const nlohmann::ordered_json &body = result.body;
    QString message;
    QString code;
    if (body.is_object()) {
        // A missing or non-string message shows the whole object instead; the replace handler
        // keeps dump() from throwing on invalid UTF-8.
        const auto messageIt = body.find("message");
        if (messageIt != body.end() && messageIt->is_string())
            message = textOf(*messageIt);
        else
            message = QString::fromStdString(
                body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        const auto codeIt = body.find("code");
        if (codeIt != body.end() && codeIt->is_string())
            code = textOf(*codeIt);
    } else if (body.is_string()) {
        message = textOf(body);
    } else if (!body.is_null()) {
        message = QString::fromStdString(
            body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }

    // Status 403 with code "X" and message "no" gives "[403/X] no"; a null body leaves just
    // "[403]".
    QString text = u'[' + QString::number(*result.status);
    if (!code.isEmpty())
        text += u'/' + code;
    text += u']';
    if (!message.isEmpty())
        text += u' ' + message;
    return text;
}

} // namespace parcelo
