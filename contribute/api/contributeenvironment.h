// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/contributeapi.h"
#include "contribute/records/positionsnapshot.h"

#include <functional>
#include <memory>
#include <optional>

namespace qvn {

/// What the screen that opens the contribution entry hands it (both optional): the server
/// interface to use, and a function telling the walker's current position. The profile
/// screen gives the app's API client and the location service's estimate; the navigate tab
/// gives nothing. Without an interface the entry uses `sharedContributeAPI()`, and only when
/// that is none a standalone client with the fallback headers.
struct ContributeEnvironment
{
    /// Run on the main thread; none while there is no position.
    using PositionSource = std::function<std::optional<PositionSnapshot>()>;

    std::shared_ptr<ContributeAPI> api;
    PositionSource position;
};

} // namespace qvn
