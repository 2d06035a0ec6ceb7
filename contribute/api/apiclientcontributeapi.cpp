// SPDX-License-Identifier: MIT
#include "contribute/api/apiclientcontributeapi.h"

#include "core/apiclient.h"
#include "core/transporterror.h"

namespace qvn {

// Passes raw contribution requests on to an API client it does not own and returns the body and
// status as they came.
APIClientContributeAPI::APIClientContributeAPI(APIClient &client)
    : m_client(&client)
{
}

QCoro::Task<ContributeAPI::Answer> APIClientContributeAPI::rawRequest(
    QByteArray method, QString path, std::optional<QByteArray> body, Headers headers)
{
    // The QPointer reads null once the client is destroyed, so this check must precede its use.
    if (!m_client)
        throw TransportError(QNetworkReply::OperationCanceledError);
    const APIClient::Response response = co_await m_client->rawRequest(method, path, body, headers);
    co_return Answer { response.body, response.status };
}

} // namespace qvn
