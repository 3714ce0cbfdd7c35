#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <utility>
#include <vector>

namespace parcelo {

// TXT attributes as received: keys lower-cased (DNS-SD keys are case-insensitive), the
// first occurrence of a key wins, a key without "=" has an empty value.
using TxtAttributes = QMap<QString, QString>;

// TXT attributes to publish, in the order they are written.
using TxtEntries = std::vector<std::pair<QString, QString>>;

// A service as a browser reports it; port, addresses and TXT are filled once resolved.
struct DnsSdService
{
    QString name;
    QString type;
    int port = 0;
    QStringList hostAddresses; // IPv4 texts, possibly none
    TxtAttributes txt;
};

enum class DnsSdBrowseEventKind { ServiceFound, ServiceResolved, ServiceLost, ResolveFailed };

struct DnsSdBrowseEvent
{
    DnsSdBrowseEventKind kind = DnsSdBrowseEventKind::ServiceFound;
    DnsSdService service;
};

enum class DnsSdAdvertiseEventKind { NameAlreadyExists };

struct DnsSdAdvertiseEvent
{
    DnsSdAdvertiseEventKind kind = DnsSdAdvertiseEventKind::NameAlreadyExists;
    QString name; // the name that collided
};

// Where an asynchronous failure belongs: one service's resolution failed (browsing goes
// on), or the browser or advertisement as a whole failed.
enum class DnsSdErrorScope { ServiceResolution, Stream };

struct DnsSdError
{
    DnsSdErrorScope scope = DnsSdErrorScope::Stream;
    QString message;
};

// Raised by the synchronous steps of a browser or advertisement (ready, start, resolve).
class DnsSdException : public std::runtime_error
{
public:
    explicit DnsSdException(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace parcelo
