#pragma once

#include <QByteArray>
#include <QIODevice>

namespace parcelo {

// An in-memory byte stream standing in for a decrypted socket: what a test or fuzz
// target "receives" is read by the connection, what the connection writes is collected.
class MemoryTransport : public QIODevice
{
    Q_OBJECT
public:
    explicit MemoryTransport(QObject *parent = nullptr);

    // Bytes arriving from the peer.
    void receive(const QByteArray &bytes);
    // The peer closed its sending side.
    void finishInput();
    QByteArray takeWritten();
    const QByteArray &written() const { return m_outbound; }
    qint64 unreadBytes() const { return m_inbound.size(); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QByteArray m_inbound;
    QByteArray m_outbound;
};

} // namespace parcelo
