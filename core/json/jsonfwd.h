#pragma once

#include <nlohmann/json_fwd.hpp>

namespace parcelo {

// Declarations of the JSON types for record headers; the mappings include json.h.
using Json = nlohmann::ordered_json;
class JsonPath;

} // namespace parcelo
