// SPDX-License-Identifier: MIT
#pragma once

#include "core/apifailure.h"

#include <QNetworkReply>

namespace qvn {

/// The request got no HTTP answer: no connection, a time-out, a TLS failure, a cancellation.
class TransportError : public APIFailure
{
public:
    explicit TransportError(QNetworkReply::NetworkError code, const QString &detail = {});

    [[nodiscard]] QNetworkReply::NetworkError code() const { return m_code; }
    /// The platform's own description, for logs.
    [[nodiscard]] QString detail() const { return m_detail; }
    [[nodiscard]] bool isCancellation() const { return m_code == QNetworkReply::OperationCanceledError; }
    [[nodiscard]] bool isTimeout() const { return m_code == QNetworkReply::TimeoutError; }

private:
    QNetworkReply::NetworkError m_code;
    QString m_detail;
};

} // namespace qvn
