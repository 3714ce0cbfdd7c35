#pragma once

namespace parcelo {

// Keeps freed memory of a transfer's buffers in the process for reuse. By default the C
// library hands buffers of a few hundred KiB back to the system as they are freed and
// maps fresh ones, so every byte that passes through the TLS socket's buffers lands on
// new pages, and each new page costs a fault: on a virtual machine that cost more than
// the encryption. Called once at start-up, before the first transfer.
void keepFreedBuffersForReuse();

} // namespace parcelo
