// SPDX-License-Identifier: MIT
#pragma once

#include "core/apifailure.h"

namespace qvn {

/// The university portal answered instead of the API (its session for this device expired).
class PortalLoginRequired : public APIFailure
{
public:
    PortalLoginRequired()
        : APIFailure(QStringLiteral("Your university sign-in has expired. Please sign in again."))
    {
    }
};

} // namespace qvn
