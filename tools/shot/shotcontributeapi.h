// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/apiclientcontributeapi.h"
#include "contribute/api/contributeapi.h"

#include <QMap>
#include <QStringList>
#include <coroutine>
#include <functional>
#include <vector>

namespace qvn::shot {

/// The app's contribution interface to the dev server for qvn-shot, with canned answers and
/// answers held back while a picture is made. A held request answers 503 once released, so
/// nothing is left waiting when a screen goes. Main thread; `client` outlives it.
class ShotContributeAPI : public ContributeAPI
{
public:
    explicit ShotContributeAPI(APIClient &client);

    QMap<QString, Answer> canned; ///< by path prefix
    QStringList held; ///< path prefixes
    /// Changes the server's own answers to paths starting with the key (canned answers stay).
    QMap<QString, std::function<Answer(Answer)>> amend;

    QCoro::Task<Answer> rawRequest(
        QByteArray method, QString path, std::optional<QByteArray> body, Headers headers) override;

    /// Lets the held requests end; none are held from then on.
    void release();
    /// Requests waiting now.
    [[nodiscard]] int waiting() const { return int(m_waiting.size()); }

private:
    struct Held
    {
        ShotContributeAPI *api;
        [[nodiscard]] bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> request) { api->m_waiting.push_back(request); }
        void await_resume() const noexcept { }
    };
    APIClientContributeAPI m_inner;
    std::vector<std::coroutine_handle<>> m_waiting;
};

} // namespace qvn::shot
