#pragma once

#include <QtGlobal>
#include <chrono>

namespace parcelo {

// Limits and time-outs of the peer HTTPS server. Every value bounds what one peer can
// make this device hold or wait for.

// Request line plus header fields; peers send a handful of short headers.
inline constexpr quint32 kMaxHeaderBytes = 16 * 1024;
// A request body reaches its handler in blocks of this size (the last one, and one that
// waited 250 ms, may be shorter): the connection parses body bytes straight into the
// block, and the handler writes whole blocks to a file.
inline constexpr qint64 kBodyBlockBytes = 1024 * 1024;
// Body bytes parsed ahead of the handler: one block waiting for it and one being filled.
// Reading from the socket stops above this until the handler consumes, so a large upload
// streams instead of piling up in memory.
inline constexpr qint64 kMaxBufferedBodyBytes = 2 * kBodyBlockBytes;
// Decrypted bytes the TLS socket may hold before it stops reading from the kernel.
inline constexpr qint64 kSocketReadBufferBytes = 256 * 1024;
// Largest slice handed to a body reader at once.
inline constexpr qint64 kMaxBodyChunkBytes = 256 * 1024;

// Bodies of the routes that carry a small JSON object (hello, pair, notify).
inline constexpr qint64 kMaxSmallBody = 65536;
// The pre-upload file list: far more than any real list of names, far less than memory.
inline constexpr qint64 kMaxPreUploadBody = 16 * 1024 * 1024;

// Open connections after the TLS handshake. At the cap the longest-idle connection makes
// room for a new one, so idle sockets cannot lock peers out.
inline constexpr int kMaxConnections = 128;
// Connections one address may hold: room for a peer's parallel uploads and requests, yet
// one host alone fills an eighth of the cap at most. At the cap a new address under its
// share closes the slowest connection of the address that holds the most.
inline constexpr int kMaxConnectionsPerAddress = 16;
// A request body must keep arriving at this average rate after the grace time; fast bytes
// earn credit for later pauses, up to the body idle time-out.
inline constexpr qint64 kMinBodyBytesPerSecond = 1024;
inline constexpr std::chrono::milliseconds kBodyRateGrace {20000};
// How often the server samples its connections' progress.
inline constexpr std::chrono::milliseconds kProgressSampleInterval {1000};
// Connections still in their TLS handshake. Silent sockets hold these slots until the
// handshake time-out; beyond the limit new peers wait in the kernel backlog.
inline constexpr int kMaxPendingHandshakes = 256;
// Handshakes one address may have running at once: beyond it a new connection from that
// address is closed at once, so one host's silent sockets cannot take every slot above.
inline constexpr int kMaxHandshakesPerAddress = 32;

inline constexpr std::chrono::milliseconds kHandshakeTimeout {3000};
// From the first byte a connection may send until its whole header has arrived.
inline constexpr std::chrono::milliseconds kHeaderReadTimeout {10000};
// A kept-alive connection waiting for its next request. Longer than the clients' own
// idle time-outs (15 s and 30 s), so clients close first and never reuse a dead socket.
inline constexpr std::chrono::milliseconds kKeepAliveIdleTimeout {45000};
// A handler waits for body bytes that do not come (matches the upload client's receive
// time-out on the other side).
inline constexpr std::chrono::milliseconds kBodyIdleTimeout {120000};
// After an answer that left a request body unread: bytes still arriving are discarded
// for this long (or up to kMaxLingerBytes) before the socket closes, so the peer reads
// the answer instead of a connection reset.
inline constexpr std::chrono::milliseconds kLingerTimeout {1000};
inline constexpr qint64 kMaxLingerBytes = 16 * 1024 * 1024;

} // namespace parcelo
