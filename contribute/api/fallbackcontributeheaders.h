// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/contributeapi.h"
#include "core/appconfig.h"

namespace qvn {

/// Headers of the standalone contribution client, built anew for every request:
/// "Authorization" = the gateway's Basic value when configured; "X-QVN-Token" = the first
/// keychain item that holds non-empty UTF-8 text among the signed-in session token
/// ("qvn.auth.token", APIClient::kTokenAccount) and the older accounts "qvn.token", "token",
/// "authToken". A missing, unreadable or empty item is passed over; no header is an error.
/// Any thread (reads the configuration copy and the keychain only).
[[nodiscard]] ContributeAPI::Headers fallbackContributeHeaders(const AppConfig &config);

} // namespace qvn
