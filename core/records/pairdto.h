#pragma once

#include "core/json/jsonfwd.h"
#include "core/records/registerdto.h"

#include <QString>

namespace parcelo {

// Body of a pair request and of its 200 answer: the sender's self-description and the
// id the sender gives the pair (a time-based id).
struct PairDto
{
    static constexpr const char *kRecordName = "PairDto";

    RegisterDto info;
    QString pairId;

    bool operator==(const PairDto &) const = default;

    static PairDto fromJson(const Json &json);
    Json toJson() const;

    static PairDto readJson(const Json &object, const JsonPath &path);
    Json writeJson() const;
};

QString toString(const PairDto &dto);

} // namespace parcelo
