#pragma once

#include <QtGlobal>

#include <optional>

namespace platform {

// Bytes a TCP socket has accepted from us that the peer has not yet acknowledged (still in the
// kernel's send queue), or nothing when the system cannot tell. What the peer has really
// received is what was written into the socket minus this.
std::optional<qint64> unacknowledgedBytes(qintptr socketDescriptor);

} // namespace platform
