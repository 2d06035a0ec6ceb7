// SPDX-License-Identifier: MIT
#include "platform/lookaround/lookaroundservice.h"

namespace qvn {

// Gives the platform one shared service, built on first use, whose requests end without suspending
// and without a scene.
LookAroundService &LookAroundService::platformDefault()
{
    static NoLookAround service;
    return service;
}

QCoro::Task<std::optional<LookAroundScene>> NoLookAround::sceneAt(double, double)
{
    co_return std::nullopt;
}

} // namespace qvn

#include "moc_lookaroundservice.cpp"
