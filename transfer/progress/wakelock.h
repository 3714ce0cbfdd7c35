#pragma once

namespace parcelo {

// Keeps the display on while transfers run. Implemented by the desktop integration;
// failures are the implementation's to swallow.
class WakeLock
{
public:
    virtual ~WakeLock() = default;
    virtual void enable() = 0;
    virtual void disable() = 0;
};

} // namespace parcelo
