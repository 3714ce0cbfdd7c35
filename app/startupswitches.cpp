/*
 * Looks up the verbose and hidden-start switches in the argument list, both through one
 * whole-argument, case-sensitive search.
 */
#include "app/startupswitches.h"

#include <algorithm>
#include <iterator>

namespace parcelo {

namespace {

// N is deduced from the array, so a switch added to a list is searched without changes here.
template <std::size_t N>
bool containsAny(const QStringList &arguments, const char *const (&switches)[N])
{
    return std::any_of(std::begin(switches), std::end(switches), [&](const char *name) {
        return arguments.contains(QLatin1StringView(name), Qt::CaseSensitive);
    });
}

} // namespace

bool hasVerboseSwitch(const QStringList &arguments)
{
    return containsAny(arguments, kVerboseSwitches);
}

bool hasHiddenStartSwitch(const QStringList &arguments)
{
    return containsAny(arguments, kHiddenStartSwitches);
}

} // namespace parcelo
