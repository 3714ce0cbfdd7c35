#pragma once

#include "net/mdns/dnssdtypes.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

namespace parcelo {

// A browser for one service type. Created idle; ready() waits until the DNS-SD daemon
// can take it, start() begins browsing. Events and errors arrive as signals, never from
// inside a call made on the browser.
class DnsSdBrowser : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<void> ready() = 0; // raises DnsSdException
    virtual void start() = 0; // raises DnsSdException
    virtual void stop() = 0; // never raises; idempotent
    // Asks for the port, addresses and TXT of a found service; the answer is a
    // ServiceResolved or ResolveFailed event.
    virtual void resolve(const DnsSdService &service) = 0; // raises DnsSdException

Q_SIGNALS:
    void event(const parcelo::DnsSdBrowseEvent &event);
    void error(const parcelo::DnsSdError &error);
};

// One advertised service: ready() waits for the daemon, start() publishes it.
class DnsSdAdvertisement : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<void> ready() = 0; // raises DnsSdException
    virtual QCoro::Task<void> start() = 0; // raises DnsSdException
    virtual void stop() = 0; // never raises; idempotent
    // The name currently published; it changes when a collision forces a rename.
    virtual QString serviceName() const = 0;

Q_SIGNALS:
    void event(const parcelo::DnsSdAdvertiseEvent &event);
    void error(const parcelo::DnsSdError &error);
};

struct DnsSdServiceSpec
{
    QString name;
    QString type;
    int port = 0;
    TxtEntries txt;
};

// The platform's DNS-SD: makes browsers and advertisements.
class DnsSdBackend
{
public:
    virtual ~DnsSdBackend() = default;
    virtual std::unique_ptr<DnsSdBrowser> createBrowser(const QString &serviceType) = 0;
    virtual std::unique_ptr<DnsSdAdvertisement> createAdvertisement(const DnsSdServiceSpec &spec)
        = 0;
};

} // namespace parcelo
