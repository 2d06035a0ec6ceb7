// SPDX-License-Identifier: MIT
#include "profile/profilephotostore.h"

#include "core/apiclient.h"
#include "core/transporterror.h"
#include "platform/clock/clock.h"
#include "ui/remoteimageview.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QQmlEngine>
#include <QtConcurrent/QtConcurrentRun>

namespace qvn {
namespace {

constexpr const char *kEngineProperty = "qvnProfilePhotoStore";

QImage decodePhoto(const QByteArray &bytes)
{
    return RemoteImageView::decode(bytes, nullptr);
}

} // namespace

ProfilePhotoStore::ProfilePhotoStore(APIClient &api, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_clock(clock)
{
}

ProfilePhotoStore::~ProfilePhotoStore()
{
    *m_alive = false;
    for (quint64 token : std::as_const(m_timers))
        m_clock.cancel(token);
}

QImage ProfilePhotoStore::cachedImage(const QString &address) const
{
    return m_images.value(address);
}

void ProfilePhotoStore::load(const QString &address)
{
    if (address.isEmpty() || m_images.contains(address) || m_failed.contains(address)
        || m_inflight.contains(address))
        return;
    const auto retry = m_retryAt.constFind(address);
    if (retry != m_retryAt.constEnd() && m_clock.now() < *retry)
        return;
    m_retryAt.remove(address);
    m_inflight.insert(address);
    fetch(address);
}

void ProfilePhotoStore::fetch(const QString &address)
{
    // Fire and forget: the task ends by itself; `alive` tells it whether the store is still
    // there to take the result.
    [](ProfilePhotoStore *store, std::shared_ptr<bool> alive, QString address) -> QCoro::Task<void> {
        APIClient &api = store->m_api;
        Outcome outcome = Outcome::failed;
        QImage image;
        try {
            const QByteArray bytes = co_await api.getData(address, {}, RemoteImageView::kMaxBytes);
            if (!*alive)
                co_return;
            // Decoding a large photo takes long enough to drop frames: off the main thread.
            // The future is a named value: GCC 12 frees temporaries of a co_await expression early.
            QFuture<QImage> decoding = QtConcurrent::run(&decodePhoto, bytes);
            image = co_await decoding;
            outcome = image.isNull() ? Outcome::failed : Outcome::stored;
        } catch (const TransportError &) {
            outcome = Outcome::retryLater;
        } catch (const std::exception &) {
            // An HTTP failure, a body over the limit, a sign-in page: the address stays failed.
            outcome = Outcome::failed;
        }
        if (*alive)
            store->finish(address, outcome, image);
    }(this, m_alive, address);
}

void ProfilePhotoStore::finish(const QString &address, Outcome outcome, const QImage &image)
{
    m_inflight.remove(address);
    switch (outcome) {
    case Outcome::stored:
        m_images.insert(address, image);
        emit imageStored(address);
        return;
    case Outcome::failed:
        m_failed.insert(address);
        return;
    case Outcome::retryLater:
        m_retryAt.insert(address, m_clock.now() + kRetrySeconds);
        m_timers.append(m_clock.callAfter(kRetrySeconds, [this, address] { emit retryDue(address); }));
        return;
    }
}

void ProfilePhotoStore::reset()
{
    m_images.clear();
    m_failed.clear();
    m_retryAt.clear();
    emit storeReset();
}

void ProfilePhotoStore::attach(QQmlEngine &engine, ProfilePhotoStore *store)
{
    engine.setProperty(kEngineProperty, QVariant::fromValue(QPointer<QObject>(store)));
}

ProfilePhotoStore *ProfilePhotoStore::of(const QObject *qmlObject)
{
    const QQmlEngine *engine = qmlObject ? qmlEngine(qmlObject) : nullptr;
    if (!engine)
        return nullptr;
    const auto held = engine->property(kEngineProperty).value<QPointer<QObject>>();
    return qobject_cast<ProfilePhotoStore *>(held.data());
}

} // namespace qvn

#include "moc_profilephotostore.cpp"
