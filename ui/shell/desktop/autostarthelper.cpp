/*
 * Reads the host's launch-at-login state and sends a change only if it differs from the wanted
 * one. Both calls sit in one try block, so a host that throws and a host that lacks a method end
 * the same way, in a logged warning and false.
 */
#include "ui/shell/desktop/autostarthelper.h"

#include "core/log/logger.h"
#include "core/util/errortext.h"
#include "ui/shell/desktop/platformchannel.h"

#include <QVariantMap>
#include <stdexcept>

namespace parcelo {

namespace {

void expectAnswer(const PlatformChannel::Reply &reply, const char *method)
{
    // Only this kind throws; an empty reply passes and is left for the caller to interpret.
    if (reply.kind == PlatformChannel::Reply::Kind::notImplemented)
        throw std::runtime_error(std::string("the host does not implement ") + method);
}

} // namespace

bool AutoStartHelper::setAutostart(PlatformChannel *channel, bool enable)
{
    static const Logger logger(QStringLiteral("AutoStartHelper"));
    if (!channel)
        return false;
    try {
        const PlatformChannel::Reply state
            = channel->invokeMethod(QStringLiteral("launchAtLoginIsEnabled"));
        expectAnswer(state, "launchAtLoginIsEnabled");
        // An empty answer counts as off.
        const bool enabled
            = state.kind == PlatformChannel::Reply::Kind::value && state.value.toBool();
        if (enabled != enable) {
            const PlatformChannel::Reply changed
                = channel->invokeMethod(QStringLiteral("launchAtLoginEnable"),
                    QVariantMap {{QStringLiteral("enable"), enable}});
            // Any reply but notImplemented counts as success; the state is not queried again.
            expectAnswer(changed, "launchAtLoginEnable");
        }
        return true;
    } catch (...) {
        logger.warning(
            QStringLiteral("Could not init auto start"), errorText(std::current_exception()));
        return false;
    }
}

} // namespace parcelo
