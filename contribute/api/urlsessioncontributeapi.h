// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/contributeapi.h"

#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace qvn {

/// A standalone contribution client: a base URL and a header provider, used only where the
/// app's shared interface is missing. The address is the base URL's text with every trailing
/// "/" removed, then the path (a path inside the base URL stays in front). Each request: the
/// provider's headers, then the call's (a same-named one replaces the provider's), a 30 s
/// time-out, sent on the client's own network access manager.
///
/// Failures: an address that does not parse throws QVNAPIError::badURL and sends nothing; no
/// HTTP answer (no connection, time-out, cancellation) throws TransportError. Any status is
/// returned unjudged.
///
/// Threads: create and use on one thread with an event loop (the manager lives there); the
/// provider is called on it for every request. Copies share the manager and the provider.
class URLSessionContributeAPI : public ContributeAPI
{
public:
    using HeaderProvider = std::function<Headers()>;

    static constexpr int kTimeoutMs = 30'000;

    URLSessionContributeAPI(QUrl baseURL, HeaderProvider headers);

    [[nodiscard]] const QUrl &baseURL() const { return m_baseURL; }
    /// The address a path goes to; none when it does not parse.
    [[nodiscard]] std::optional<QUrl> urlFor(const QString &path) const;

    QCoro::Task<Answer> rawRequest(
        QByteArray method, QString path, std::optional<QByteArray> body, Headers headers) override;

private:
    QUrl m_baseURL;
    HeaderProvider m_headers;
    std::shared_ptr<QNetworkAccessManager> m_network;
};

} // namespace qvn
