// SPDX-License-Identifier: MIT
#include "shell/signin/directrouteprobe.h"

#include "core/urlpath.h"
#include "platform/clock/clock.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <memory>

namespace qvn {

namespace {

// Sends one GET to a base URL's health path and turns the outcome into a reachability verdict. The
// coroutine `probe` builds the request, lets the reply's signals and two clock timers fill or fail
// a shared `Watch`, and resumes when the reply finishes. It then cancels the timers and passes the
// status and collected body to `classify`. A failure on the way ends in Unreachable without
// reaching `classify`.
QUrl healthURL(const QUrl &base)
{
    return appendingURLPath(base, u"api/health");
}

} // namespace

DirectRouteProbe::DirectRouteProbe(QNetworkAccessManager &network, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_clock(clock)
{
}

SSODirectRoute::Reachability DirectRouteProbe::classify(int status, const QByteArray &body)
{
    // The status is tested first, so a 204 or an error page that happens to carry JSON is refused
    // without parsing.
    if (status != 200)
        return SSODirectRoute::Reachability::Unreachable;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError && document.isObject()
        ? SSODirectRoute::Reachability::Reachable
        : SSODirectRoute::Reachability::Unreachable;
}

QCoro::Task<SSODirectRoute::Reachability> DirectRouteProbe::probe(QUrl directBaseURL)
{
    QNetworkRequest request(healthURL(directBaseURL));
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // Zero turns off Qt's own transfer time-out, which leaves the clock timers below as the ones
    // that decide.
    request.setTransferTimeout(0);

    QPointer<QNetworkReply> reply = m_network.get(request);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(), [](QNetworkReply *r) {
        if (r)
            r->deleteLater();
    });

    // The body is read as it arrives, so a hostile route cannot make the probe hold more
    // than the cap; both time-outs run on the injected clock.
    struct Watch
    {
        QByteArray body;
        bool failed = false;
        Clock::Token idle = 0;
        Clock::Token total = 0;
    };
    const auto watch = std::make_shared<Watch>();
    // A local reference, so the timers can be cancelled after the wait even when the probe was
    // destroyed meanwhile.
    Clock &clock = m_clock;
    const auto abortReply = [reply, watch] {
        // Set before the abort, because aborting also finishes the reply and the resumed coroutine
        // must already see the failure.
        watch->failed = true;
        if (reply)
            reply->abort();
    };
    const auto restartIdle = [&clock, watch, abortReply] {
        // The old timer is cancelled before its token is overwritten; otherwise it would still
        // fire and abort a live answer.
        clock.cancel(watch->idle);
        watch->idle = clock.callAfter(kIdleTimeoutSeconds, abortReply);
    };
    // Started once and not renewed by traffic: a route sending a byte every 3 s keeps renewing the
    // 4 s idle timer, yet is aborted at 6 s.
    watch->total = clock.callAfter(kTotalTimeoutSeconds, abortReply);
    restartIdle();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, restartIdle);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, watch, restartIdle, abortReply] {
        restartIdle();
        if (!reply)
            return;
        watch->body += reply->readAll();
        // Exactly 65536 bytes pass; one more aborts.
        if (watch->body.size() > kMaxBodyBytes)
            abortReply();
    });

    QPointer<DirectRouteProbe> self(this);
    co_await qCoro(reply.data()).waitForFinished();
    clock.cancel(watch->idle);
    clock.cancel(watch->total);
    if (!self || !reply || watch->failed)
        co_return SSODirectRoute::Reachability::Unreachable;
    // Takes bytes the handler has not read yet, so the cap is tested once more.
    watch->body += reply->readAll();
    if (watch->body.size() > kMaxBodyBytes)
        co_return SSODirectRoute::Reachability::Unreachable;
    // The attribute is invalid when no HTTP status arrived, for example after a refused
    // connection.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return SSODirectRoute::Reachability::Unreachable;
    co_return classify(status.toInt(), watch->body);
}

} // namespace qvn

#include "moc_directrouteprobe.cpp"
