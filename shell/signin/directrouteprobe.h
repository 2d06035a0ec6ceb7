// SPDX-License-Identifier: MIT
#pragma once

#include "shell/signin/ssodirectroute.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace qvn {

class Clock;

/// Asks a direct route whether it answers: GET <direct>/api/health with
/// "Accept: application/json", no credentials, no cookies and no cache, on its own network
/// manager (never the API client's). The route is reachable exactly when the answer is status
/// 200 with a JSON object body ({} counts); any other answer, a transport failure, a body over
/// 64 KB, 4 s without a byte or 6 s in all (on the injected clock) count as unreachable.
/// Main thread; `network` and `clock` must outlive the probe.
class DirectRouteProbe : public QObject
{
    Q_OBJECT
public:
    static constexpr double kIdleTimeoutSeconds = 4;
    static constexpr double kTotalTimeoutSeconds = 6;
    static constexpr qint64 kMaxBodyBytes = 64 * 1024;

    DirectRouteProbe(QNetworkAccessManager &network, Clock &clock, QObject *parent = nullptr);

    /// The verdict on one answer (status 0: no HTTP answer).
    [[nodiscard]] static SSODirectRoute::Reachability classify(int status, const QByteArray &body);

    QCoro::Task<SSODirectRoute::Reachability> probe(QUrl directBaseURL);

private:
    QNetworkAccessManager &m_network;
    Clock &m_clock;
};

} // namespace qvn
