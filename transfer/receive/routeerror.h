#pragma once

#include "net/server/httpresponse.h"
#include "net/server/requesthelpers.h"

#include <QString>
#include <optional>

namespace parcelo {

// A refusal of a receive route: {"message": m} or {"message": m, "code": c}.
struct RouteError
{
    int status = 500;
    QString message;
    std::optional<QString> code;

    HttpResponse toResponse() const { return jsonResponse(status, std::nullopt, message, code); }
};

} // namespace parcelo
