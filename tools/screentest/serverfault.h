// SPDX-License-Identifier: MIT
// The dev server's fault switch as screen tests and qvn-shot arm it for one-off answers: a
// refused route, a route answer of the caller's making, a report over the day's limit.
#pragma once

#include "tools/devserver/devfaults.h"
#include "tools/devserver/devserverthread.h"

#include <QByteArray>
#include <QString>

namespace qvn::testing {

/// The next `count` requests whose path starts with `pathPrefix` get `status` and `body`
/// (count -1: every one); status 0 clears every fault. Any thread.
inline void setServerFault(
    dev::DevServerThread &server, int status, const QByteArray &body, int count, const QString &pathPrefix)
{
    dev::DevFaults faults;
    if (status != 0) {
        faults.errorStatus = status;
        faults.errorBody = body;
        faults.count = count;
        faults.pathPrefix = pathPrefix;
    }
    server.server().setFaults(faults);
}

} // namespace qvn::testing
