#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <string>

namespace parcelo {

// JSON value of every record mapping: an object keeps its keys in insertion order, so a
// record's keys appear in the order of its fields, as peers and the preferences expect.
using Json = nlohmann::ordered_json;

inline std::string toUtf8String(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

inline QString fromUtf8String(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace parcelo
