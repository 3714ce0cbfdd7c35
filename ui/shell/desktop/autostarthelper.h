#pragma once

namespace parcelo {

class PlatformChannel;

// Makes launch at login match the "autostart" setting: asks the host whether it is on
// ("launchAtLoginIsEnabled") and changes it ("launchAtLoginEnable") only when it differs.
// Never throws: a failure logs "Could not init auto start" (logger "AutoStartHelper") and
// gives false. No host: false.
class AutoStartHelper
{
public:
    static bool setAutostart(PlatformChannel *channel, bool enable);
};

} // namespace parcelo
