// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/contributeapi.h"

#include <QPointer>

namespace qvn {

class APIClient;

/// The app's API client as the contribution interface: its base URL (or direct route),
/// 60 s time-out, "Accept: application/json" and the signed-in authentication headers, through
/// APIClient::rawRequest. A client that has gone fails the call as a cancellation.
/// Main thread, like the client.
class APIClientContributeAPI : public ContributeAPI
{
public:
    explicit APIClientContributeAPI(APIClient &client);

    QCoro::Task<Answer> rawRequest(
        QByteArray method, QString path, std::optional<QByteArray> body, Headers headers) override;

private:
    QPointer<APIClient> m_client;
};

} // namespace qvn
