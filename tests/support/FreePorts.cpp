/*
 * Obtains count free ports by listening on port 0 with that many servers at once, each closed
 * again on return.
 */
#include "FreePorts.h"

#include <QTcpServer>

#include <memory>
#include <vector>

namespace FreePorts {

QList<quint16> take(int count)
{
    // All held open together, so that they differ.
    std::vector<std::unique_ptr<QTcpServer>> probes;
    QList<quint16> ports;
    for (int i = 0; i < count; ++i) {
        auto probe = std::make_unique<QTcpServer>();
        // One failed listen returns an empty list, never a partial one.
        if (!probe->listen(QHostAddress::Any, 0))
            return {};
        ports.append(probe->serverPort());
        probes.push_back(std::move(probe));
    }
    return ports;
}

} // namespace FreePorts
