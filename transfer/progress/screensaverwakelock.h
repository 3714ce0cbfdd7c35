#pragma once

#include "transfer/progress/wakelock.h"

#include <QObject>
#include <optional>

namespace parcelo {

// Keeps the display on through org.freedesktop.ScreenSaver on the session bus. Without a
// bus or that service nothing happens: calls are asynchronous and their failures ignored.
class ScreenSaverWakeLock : public QObject, public WakeLock
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ScreenSaverWakeLock() override;

    void enable() override;
    void disable() override;

private:
    void release(uint cookie);

    bool m_wanted = false;
    bool m_pending = false;
    std::optional<uint> m_cookie;
};

} // namespace parcelo
