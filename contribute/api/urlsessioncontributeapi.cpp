// SPDX-License-Identifier: MIT
#include "contribute/api/urlsessioncontributeapi.h"

#include "core/qvnapierror.h"
#include "core/transporterror.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace qvn {

// Sends one HTTP request per call and returns its status and body. rawRequest resolves the address
// through urlFor before anything else, so a bad one costs neither a provider call nor traffic; it
// then merges the headers and suspends until the reply finishes.
URLSessionContributeAPI::URLSessionContributeAPI(QUrl baseURL, HeaderProvider headers)
    : m_baseURL(std::move(baseURL))
    , m_headers(std::move(headers))
    , m_network(std::make_shared<QNetworkAccessManager>())
{
}

std::optional<QUrl> URLSessionContributeAPI::urlFor(const QString &path) const
{
    QString text = m_baseURL.toString(QUrl::FullyEncoded);
    while (text.endsWith(u'/'))
        text.chop(1);
    // The path is joined as text, so it must begin with "/" and already be percent-encoded; strict
    // parsing rejects a malformed address instead of repairing it.
    const QUrl url(text + path, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QCoro::Task<ContributeAPI::Answer> URLSessionContributeAPI::rawRequest(
    QByteArray method, QString path, std::optional<QByteArray> body, Headers headers)
{
    const std::optional<QUrl> url = urlFor(path);
    if (!url)
        throw QVNAPIError::badURL();
    QNetworkRequest request(*url);
    request.setTransferTimeout(kTimeoutMs);
    // A redirect comes back to the caller as its 3xx status and is not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (m_headers) {
        const Headers provided = m_headers();
        for (auto it = provided.cbegin(); it != provided.cend(); ++it)
            request.setRawHeader(it.key(), it.value());
    }
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    // The manager outlives the request even when this client goes first.
    const std::shared_ptr<QNetworkAccessManager> network = m_network;
    std::unique_ptr<QNetworkReply> reply(
        network->sendCustomRequest(request, method, body.value_or(QByteArray())));
    co_await qCoro(reply.get()).waitForFinished();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status is tested before the error, because Qt also reports an error for 4xx and 5xx
    // answers, which must be returned here and not thrown.
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw TransportError(reply->error(), reply->errorString());
        co_return Answer { reply->readAll(), 0 };
    }
    co_return Answer { reply->readAll(), status.toInt() };
}

} // namespace qvn
