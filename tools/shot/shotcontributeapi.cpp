// SPDX-License-Identifier: MIT
#include "tools/shot/shotcontributeapi.h"

#include <utility>

namespace qvn::shot {

// Answers a request by its path in three stages: a held prefix suspends it until release(), a
// canned prefix returns the stored answer without asking the server, and anything else goes to the
// inner API and then through every matching amend function.
ShotContributeAPI::ShotContributeAPI(APIClient &client)
    : m_inner(client)
{
}

QCoro::Task<ContributeAPI::Answer> ShotContributeAPI::rawRequest(
    QByteArray method, QString path, std::optional<QByteArray> body, Headers headers)
{
    for (const QString &prefix : std::as_const(held)) {
        if (path.startsWith(prefix)) {
            // release() clears held while this loop is suspended, so the loop must end here and
            // not go on iterating.
            co_await Held { this };
            co_return Answer { QByteArray("{\"error\": \"held\"}"), 503 };
        }
    }
    for (auto it = canned.cbegin(); it != canned.cend(); ++it) {
        if (path.startsWith(it.key()))
            co_return it.value();
    }
    // path is moved into the request, but amend still has to match it afterwards.
    const QString asked = path;
    Answer answer = co_await m_inner.rawRequest(
        std::move(method), std::move(path), std::move(body), std::move(headers));
    for (auto it = amend.cbegin(); it != amend.cend(); ++it) {
        if (asked.startsWith(it.key()))
            answer = it.value()(std::move(answer));
    }
    co_return answer;
}

void ShotContributeAPI::release()
{
    held.clear();
    // The list is emptied before resuming, so a resumed request cannot change it during the loop.
    for (std::coroutine_handle<> request : std::exchange(m_waiting, {}))
        request.resume();
}

} // namespace qvn::shot
