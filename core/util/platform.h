#pragma once

#include <QDateTime>
#include <initializer_list>

namespace parcelo {

enum class Platform { Android, IOS, Linux, Windows, MacOS };

// The platform this binary was built for.
constexpr Platform currentPlatform()
{
#if defined(Q_OS_ANDROID)
    return Platform::Android;
#elif defined(Q_OS_IOS)
    return Platform::IOS;
#elif defined(Q_OS_MACOS)
    return Platform::MacOS;
#elif defined(Q_OS_WIN)
    return Platform::Windows;
#else
    return Platform::Linux;
#endif
}

// True when the current platform is one of the given ones.
constexpr bool isPlatformIn(std::initializer_list<Platform> platforms)
{
    for (const Platform p : platforms) {
        if (p == currentPlatform())
            return true;
    }
    return false;
}

constexpr bool isDesktop()
{
    return isPlatformIn({Platform::Linux, Platform::Windows, Platform::MacOS});
}

constexpr bool isMobile()
{
    return isPlatformIn({Platform::Android, Platform::IOS});
}

// The same instant in local time; a local date-time is returned unchanged.
QDateTime toLocalTime(const QDateTime &time);

} // namespace parcelo
