/*
 * Keeps two byte queues behind the QIODevice interface: receive() fills the inbound one for
 * readData() to drain, and writeData() fills the outbound one until takeWritten() empties it.
 */
#include "net/server/memorytransport.h"

#include <cstring>

namespace parcelo {

MemoryTransport::MemoryTransport(QObject *parent)
    : QIODevice(parent)
{
    // Unbuffered stops QIODevice from reading ahead into its own buffer, so unreadBytes() shows
    // what the reader has really left.
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void MemoryTransport::receive(const QByteArray &bytes)
{
    // Appended before the signal, so a directly connected slot already finds the bytes.
    m_inbound += bytes;
    Q_EMIT readyRead();
}

void MemoryTransport::finishInput()
{
    Q_EMIT readChannelFinished();
}

QByteArray MemoryTransport::takeWritten()
{
    return std::exchange(m_outbound, QByteArray());
}

qint64 MemoryTransport::bytesAvailable() const
{
    return m_inbound.size() + QIODevice::bytesAvailable();
}

qint64 MemoryTransport::readData(char *data, qint64 maxSize)
{
    const qint64 n = std::min<qint64>(maxSize, m_inbound.size());
    if (n > 0) {
        std::memcpy(data, m_inbound.constData(), size_t(n));
        m_inbound.remove(0, n);
    }
    return n;
}

qint64 MemoryTransport::writeData(const char *data, qint64 size)
{
    if (!isOpen())
        return -1;
    m_outbound.append(data, size);
    Q_EMIT bytesWritten(size);
    return size;
}

} // namespace parcelo
