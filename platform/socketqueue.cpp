/*
 * Asks the Linux kernel, through the SIOCOUTQ ioctl, how many bytes sit unacknowledged in a
 * socket's send queue; on other systems it gives nothing.
 */
#include "socketqueue.h"

#if defined(Q_OS_LINUX)
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace platform {

std::optional<qint64> unacknowledgedBytes(qintptr socketDescriptor) {
#if defined(Q_OS_LINUX)
    if (socketDescriptor < 0)
        return std::nullopt;
    int queued = 0;
    if (::ioctl(int(socketDescriptor), SIOCOUTQ, &queued) != 0 || queued < 0)
        return std::nullopt;
    return queued;
#else
    Q_UNUSED(socketDescriptor);
    return std::nullopt;
#endif
}

} // namespace platform
