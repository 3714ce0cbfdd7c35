#include "core/json/jsonparse.h"

#include "core/json/jsondecodeerror.h"

namespace parcelo {
namespace {

// Depth of the deepest array or object, counted without parsing; stops early once
// the limit is passed. Brackets inside strings do not count.
bool nestingWithin(const QByteArray &bytes, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return false;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

Json parseJson(const QByteArray &bytes, const QString &what, int maxDepth)
{
    if (!nestingWithin(bytes, maxDepth))
        throw JsonDecodeError(
            what, {}, QStringLiteral("nested deeper than %1 levels").arg(maxDepth));
    try {
        // The parser rejects invalid UTF-8 inside strings and numbers that overflow a double.
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::parse_error &e) {
        // The library's message quotes the offending input; keep peer bytes out of logs.
        throw JsonDecodeError(what, {}, QStringLiteral("not valid JSON near byte %1").arg(e.byte));
    } catch (const Json::exception &e) {
        throw JsonDecodeError(what, {}, QStringLiteral("not valid JSON (error %1)").arg(e.id));
    }
}

QByteArray encodeJson(const Json &value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace parcelo
