// SPDX-License-Identifier: MIT
#include "positioning/service/requestheaders.h"

#include "core/apiclient.h"

namespace qvn {

// Builds the headers of positioning requests from a client's gateway credentials and session
// token. The returned function keeps only the client pointer and reads both values at each call,
// so a changed token is picked up.
BundleStore::Headers positioningRequestHeaders(const APIClient *client)
{
    return [client] {
        return positioningRequestHeaders(client->config().basicAuthorization(), client->token());
    };
}

QHash<QByteArray, QByteArray> positioningRequestHeaders(
    const std::optional<QString> &basicAuthorization, const std::optional<QString> &token)
{
    QHash<QByteArray, QByteArray> headers;
    // An empty value counts as absent.
    if (basicAuthorization && !basicAuthorization->isEmpty())
        headers.insert("Authorization", basicAuthorization->toUtf8());
    if (token && !token->isEmpty())
        headers.insert("X-QVN-Token", token->toUtf8());
    return headers;
}

} // namespace qvn
