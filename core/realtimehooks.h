// SPDX-License-Identifier: MIT
#pragma once

#include "core/realtime/realtimeclient.h"

#include <memory>

namespace qvn {

class APIClient;
class DirectRoute;

/// Wires the real-time client to the API client: a session exists while the API client holds
/// a token; the connection token comes from GET "/api/realtime/token" ({"token": "…"}); the
/// relay address is the direct route's base URL while it is usable, else the configured base
/// URL, with a ws/wss scheme and "/rt/connection/websocket". The API client (and the direct
/// route, when given) must outlive the real-time client.
[[nodiscard]] RealtimeClient::Hooks realtimeHooks(
    APIClient &api, std::shared_ptr<DirectRoute> directRoute = {});

} // namespace qvn
