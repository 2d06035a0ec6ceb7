// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/service/bundlestore.h"

namespace qvn {

class APIClient;

/// The header function of positioning requests: "Authorization" with the gateway Basic
/// credentials of the client's configuration (only when both gateway values are set) and
/// "X-QVN-Token" with the client's session token (read under its lock; absent without one).
/// Callable from any thread; the client must outlive it.
[[nodiscard]] BundleStore::Headers positioningRequestHeaders(const APIClient *client);

} // namespace qvn
