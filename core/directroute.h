// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <optional>

namespace qvn {

/// The route past the university portal, owned by the sign-in layer. The API client asks it
/// for the base URL to use and reports when that route failed. Without one, every request
/// goes to the configured base URL. Implementations are thread-safe.
class DirectRoute
{
public:
    virtual ~DirectRoute() = default;
    /// The direct base URL while it exists and its route is known reachable; else nothing.
    [[nodiscard]] virtual std::optional<QUrl> usableBaseURL() const = 0;
    /// Called after a transport failure on the direct route: the route counts as unreachable.
    virtual void markUnreachable() = 0;
};

} // namespace qvn
