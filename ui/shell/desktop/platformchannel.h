#pragma once

#include <QString>
#include <QVariant>

class QWindow;

namespace parcelo {

// The one channel between the host executable and the application library: a call is a
// method name and optional arguments; the answer is a value, nothing, or "not
// implemented". Calls run on the main thread and are answered before they return.
class PlatformChannel
{
public:
    struct Reply
    {
        enum class Kind { value, nothing, notImplemented };
        Kind kind = Kind::nothing;
        QVariant value;

        static Reply of(QVariant v) { return {Kind::value, std::move(v)}; }
        static Reply none() { return {Kind::nothing, {}}; }
        static Reply notImplemented() { return {Kind::notImplemented, {}}; }
    };

    virtual ~PlatformChannel() = default;
    // The toolkit's application object exists (the host sets its process policies).
    virtual void applicationCreated() { }
    // The main window exists (created hidden); the host answers calls about it.
    virtual void attachWindow(QWindow *window) { (void)window; }
    // May throw when the host cannot answer at all.
    virtual Reply invokeMethod(const QString &method, const QVariant &arguments = {}) = 0;
};

} // namespace parcelo
