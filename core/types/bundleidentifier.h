// SPDX-License-Identifier: MIT
#pragma once

#include <QLatin1StringView>

namespace qvn {

/// The application's bundle identifier: the keychain service name, the prefix of the
/// background task identifiers and of the system search domain.
inline constexpr QLatin1StringView kBundleIdentifier { "app.quorvane" };

} // namespace qvn
