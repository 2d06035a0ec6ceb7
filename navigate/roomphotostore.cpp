// SPDX-License-Identifier: MIT
#include "navigate/roomphotostore.h"

#include "core/appconfig.h"
#include "platform/clock/clock.h"
#include "platform/clock/systemclock.h"
#include "platform/network/replybodycap.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace qvn {

namespace {

// Answers a room code with a photo, from memory or over the network. `photo` derives the key,
// looks in the cache, fetches the record and, if there is none, tries the key one level up.
// `fetch` sends one request, guards it by size, time and the requester's life, and sorts the reply
// into photo, none or failed. That outcome decides what follows: none allows the fallback, and
// failed keeps the answer out of the cache. Both are coroutines, so the store may be gone when a
// wait ends.
QNetworkRequest recordRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    // The service takes no credentials: none are sent, and nothing it sets is kept.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

} // namespace

// A manager made here has the store as its parent and goes with it; one passed in is not taken
// over.
RoomPhotoStore::RoomPhotoStore(
    std::optional<QUrl> baseURL, Clock &clock, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_base(std::move(baseURL))
    , m_clock(clock)
    , m_network(network ? network : new QNetworkAccessManager(this))
{
}

RoomPhotoStore::~RoomPhotoStore() = default;

QCoro::Task<std::optional<RoomPhoto>> RoomPhotoStore::photo(QString code, QPointer<QObject> requester)
{
    QPointer<RoomPhotoStore> self(this);
    const std::optional<QString> key = roomKey(code);
    if (!key || !m_base)
        co_return std::nullopt;
    // A remembered "no photo" is a hit as well and saves the request.
    if (const auto it = m_cache.constFind(*key); it != m_cache.cend())
        co_return *it;
    Fetched fetched = co_await fetch(*key, requester);
    if (!self)
        co_return std::nullopt;
    // A failure doesn't fall back, because the exact room may still have a photo of its own.
    if (fetched.outcome == Outcome::none) {
        if (const std::optional<QString> up = roomFallbackKey(*key)) {
            fetched = co_await fetch(*up, requester);
            if (!self)
                co_return std::nullopt;
        }
    }
    // After a fallback this is the second request's outcome, so if that one failed, nothing is
    // remembered even though the first gave a clear none.
    if (fetched.outcome != Outcome::failed)
        m_cache.insert(*key, fetched.photo);
    co_return fetched.photo;
}

std::optional<std::optional<RoomPhoto>> RoomPhotoStore::cached(const QString &key) const
{
    if (const auto it = m_cache.constFind(key); it != m_cache.cend())
        return *it;
    return std::nullopt;
}

QCoro::Task<RoomPhotoStore::Fetched> RoomPhotoStore::fetch(QString key, QPointer<QObject> requester)
{
    const QUrl base = *m_base;
    // The coroutine can resume from within the reply's own signal, so the reply is deleted later
    // rather than on the spot.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network->get(recordRequest(roomRecordURL(base, key))), [](QNetworkReply *r) { r->deleteLater(); });
    ReplyBodyCap cap(reply.get(), kMaxRecordBytes);
    QPointer<QNetworkReply> watched(reply.get());
    // The callback holds a guarded pointer because it can fire after the reply is gone, when the
    // store went first and the timer was not cancelled.
    const Clock::Token timeout = m_clock.callAfter(kTimeoutS, [watched] {
        if (watched)
            watched->abort();
    });
    // Aborting finishes the reply, which ends the wait below with a cancelled error.
    if (requester)
        connect(requester, &QObject::destroyed, reply.get(), &QNetworkReply::abort);
    QPointer<RoomPhotoStore> self(this);
    co_await qCoro(reply.get()).waitForFinished();
    if (!self)
        co_return Fetched {};
    m_clock.cancel(timeout);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = cap.takeBody();
    // This comes before the status, since a reply cut off midway may already carry a 200.
    if (cap.exceeded() || reply->error() == QNetworkReply::OperationCanceledError)
        co_return Fetched {};
    // Qt reports these statuses as errors too, so they must be picked out before the general error
    // test.
    if (status == 404 || status == 410)
        co_return Fetched { Outcome::none, std::nullopt };
    // Redirects are not followed, so a 3xx status ends here as failed.
    if (status != 200 || reply->error() != QNetworkReply::NoError)
        co_return Fetched {};
    std::optional<RoomPhoto> photo = roomPhotoFromAnswer(body, base);
    // A 200 without a usable photo counts as none, which lets `photo` try the key one level up.
    co_return Fetched { photo ? Outcome::photo : Outcome::none, photo };
}

} // namespace qvn

#include "moc_roomphotostore.cpp"
