// SPDX-License-Identifier: MIT
#include "core/realtimehooks.h"

#include "core/apiclient.h"
#include "core/apifailure.h"
#include "core/directroute.h"
#include "core/logging.h"
#include "core/types/jsoncodec.h"

namespace qvn {
namespace {

// The pointer is used when the coroutine runs, so the API client must live until the request ends.
// Each failure caught here becomes nullopt, which leaves the retry to the real-time client.
QCoro::Task<std::optional<QString>> fetchToken(APIClient *api)
{
    try {
        const QByteArray body = co_await api->getData(QStringLiteral("/api/realtime/token"));
        const QJsonValue json = parseJsonBytes(body);
        const QString token = json.toObject().value(QStringLiteral("token")).toString();
        // Qt turns a missing or non-string value into an empty string, so {"token": 5} ends here
        // too.
        if (!token.isEmpty())
            co_return token;
        qCWarning(lcCore) << "the real-time token answer holds no token";
    } catch (const std::exception &error) {
        qCInfo(lcCore) << "no real-time token:" << userText(error);
    }
    co_return std::nullopt;
}

} // namespace

RealtimeClient::Hooks realtimeHooks(APIClient &api, std::shared_ptr<DirectRoute> directRoute)
{
    RealtimeClient::Hooks hooks;
    hooks.hasSessionToken = [&api] { return api.token().has_value(); };
    hooks.fetchConnectionToken = [&api] { return fetchToken(&api); };
    // Evaluated for each call, so a direct route that becomes usable or stops being so counts from
    // the next connection on. The captured shared pointer keeps the route alive.
    hooks.webSocketUrl = [&api, directRoute] {
        const std::optional<QUrl> direct = directRoute ? directRoute->usableBaseURL() : std::nullopt;
        return api.config().realtimeURL(direct);
    };
    return hooks;
}

} // namespace qvn
