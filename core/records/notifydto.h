#pragma once

#include "core/json/jsonfwd.h"

#include <QString>
#include <optional>

namespace parcelo {

// Body of POST /notify: a short notice from a paired peer. Received only.
struct NotifyDto
{
    static constexpr const char *kRecordName = "NotifyDto";

    QString pairId;
    qint64 code = 0;
    std::optional<QString> text;

    bool operator==(const NotifyDto &) const = default;

    static NotifyDto fromJson(const Json &json);
    Json toJson() const;

    static NotifyDto readJson(const Json &object, const JsonPath &path);
    Json writeJson() const;
};

QString toString(const NotifyDto &dto);

} // namespace parcelo
