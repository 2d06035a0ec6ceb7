// SPDX-License-Identifier: MIT
#include "positioning/service/providerstatus.h"

namespace qvn {

// Maps the status kind to the fixed text behind the provider's `status` property. The failure
// message is left out, so two different failures read the same here.
QString ProviderStatus::name() const
{
    switch (kind) {
    case Kind::Idle:
        return QStringLiteral("idle");
    case Kind::Downloading:
        return QStringLiteral("downloading");
    case Kind::Loading:
        return QStringLiteral("loading");
    case Kind::Searching:
        return QStringLiteral("searching");
    case Kind::Running:
        return QStringLiteral("running");
    case Kind::NoBeacons:
        return QStringLiteral("noBeacons");
    case Kind::PermissionDenied:
        return QStringLiteral("permissionDenied");
    case Kind::Failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the enumerators; gives a null string.
    return {};
}

} // namespace qvn
