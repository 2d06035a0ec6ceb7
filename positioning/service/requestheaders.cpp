// SPDX-License-Identifier: MIT
#include "positioning/service/requestheaders.h"

#include "core/apiclient.h"

namespace qvn {

BundleStore::Headers positioningRequestHeaders(const APIClient *client)
{
    return [client] {
        QHash<QByteArray, QByteArray> headers;
        if (const auto basic = client->config().basicAuthorization())
            headers.insert("Authorization", basic->toUtf8());
        if (const auto token = client->token())
            headers.insert("X-QVN-Token", token->toUtf8());
        return headers;
    };
}

} // namespace qvn
