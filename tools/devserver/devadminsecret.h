// SPDX-License-Identifier: MIT
#pragma once

// How a client opens the dev server's admin routes ("/__dev/…"): the server makes a random
// secret at each start (DevServer::adminSecret), which the caller sends in a header. A web page
// that reaches 127.0.0.1 can neither know the secret nor send that header without the server's
// leave. For the programs that talk to a dev server without linking it (tools, scripts).

namespace qvn::dev {

/// The header that carries the admin secret.
inline constexpr const char *kAdminSecretHeader = "X-QVN-Dev-Admin";
/// The name under which quorvane-devserver prints the secret ("NAME=<hex>" on stdout) and
/// under which the tools read it from their environment.
inline constexpr const char *kAdminSecretVariable = "QVN_DEVSERVER_ADMIN_SECRET";

} // namespace qvn::dev
