#pragma once

#include <QLatin1StringView>

namespace parcelo {

// The fixed token with which a second instance asks the running one to show its window
// (POST /velkor/remote/show?token=...). Start-up's single-instance check sends it and the
// show route compares it; both read it from here so they can never disagree.
inline constexpr QLatin1StringView kShowToken {"pcl0-show-7Hq2vXk9RmT4wZ"};
static_assert(kShowToken.size() == 24);

} // namespace parcelo
