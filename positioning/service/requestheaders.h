// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/service/bundlestore.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace qvn {

class APIClient;

/// The header function of positioning requests: "Authorization" with the gateway Basic
/// credentials of the client's configuration (only when both gateway values are set) and
/// "X-QVN-Token" with the client's session token (read under its lock; absent without one).
/// Callable from any thread; the client must outlive it.
[[nodiscard]] BundleStore::Headers positioningRequestHeaders(const APIClient *client);

/// The rule itself: "Authorization" with the gateway value and "X-QVN-Token" with the token,
/// each only when present and not empty; never a Bearer header. Pure; any thread.
[[nodiscard]] QHash<QByteArray, QByteArray> positioningRequestHeaders(
    const std::optional<QString> &basicAuthorization, const std::optional<QString> &token);

} // namespace qvn
