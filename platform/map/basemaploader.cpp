// SPDX-License-Identifier: MIT
#include "platform/map/basemaploader.h"

#include "platform/map/basemapreader.h"
#include "platform/map/logging.h"
#include "platform/network/replybodycap.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <coroutine>
#include <memory>

namespace qvn::map {

namespace {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

/// Waits for a reply to finish and is resumed by `finished` itself. QCoro's own wait resumes
/// through a queued call bound to the reply, which is dropped when the network manager deletes
/// the reply with the loader: the load would then wait for good. Resumed at once, a fetch whose
/// transfer the destructor aborts ends while the reply is still whole.
class ReplyFinished
{
public:
    explicit ReplyFinished(QNetworkReply *reply)
        : m_reply(reply)
    {
    }
    // Copied by the coroutine machinery before it suspends, while there is no connection yet.
    ReplyFinished(const ReplyFinished &) = default;
    ReplyFinished &operator=(const ReplyFinished &) = delete;
    ~ReplyFinished() { QObject::disconnect(m_connection); }

    [[nodiscard]] bool await_ready() const noexcept { return m_reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_connection = QObject::connect(
            m_reply, &QNetworkReply::finished, m_reply,
            [this, waiting] {
                QObject::disconnect(m_connection);
                waiting.resume();
            },
            Qt::DirectConnection);
    }

    void await_resume() const noexcept { }

private:
    QNetworkReply *m_reply;
    QMetaObject::Connection m_connection;
};

} // namespace

BaseMapLoader::BaseMapLoader(QString cacheDir, QObject *parent)
    : QObject(parent)
    , m_cacheDir(std::move(cacheDir))
    , m_network(new QNetworkAccessManager(this))
{
}

BaseMapLoader::~BaseMapLoader()
{
    // Every transfer still running belongs to a load waiting on it: aborted here, its fetch
    // resumes now, sees the loader closing and ends its load with nothing.
    m_closing = true;
    const QList<QNetworkReply *> running
        = m_network->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : running)
        reply->abort();
}

bool BaseMapLoader::closing(const QPointer<BaseMapLoader> &self)
{
    return !self || self->m_closing;
}

QString BaseMapLoader::defaultCacheDir()
{
    QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (caches.isEmpty())
        caches = QDir::tempPath();
    return QDir(caches).filePath(QStringLiteral("QVNBaseMap"));
}

QString BaseMapLoader::cachePath(const QUrl &descriptorURL) const
{
    // One file per descriptor, so a map of one tile service never stands in for another's.
    const QByteArray key
        = QCryptographicHash::hash(descriptorURL.toEncoded(), QCryptographicHash::Sha256).toHex();
    return QDir(m_cacheDir)
        .filePath(QStringLiteral("planet-%1.geojson").arg(QString::fromLatin1(key.left(16))));
}

std::optional<BaseMap> BaseMapLoader::cached(const QUrl &descriptorURL) const
{
    QFile file(cachePath(descriptorURL));
    if (file.size() > kMaxBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return BaseMapReader::read(file.readAll());
}

void BaseMapLoader::store(const QUrl &descriptorURL, const QByteArray &bytes) const
{
    QDir().mkpath(m_cacheDir);
    QSaveFile file(cachePath(descriptorURL));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qCWarning(lcPlatformMap) << "could not cache the base map in" << m_cacheDir;
}

QCoro::Task<std::optional<BaseMap>> BaseMapLoader::load(QUrl descriptorURL)
{
    QPointer<BaseMapLoader> self(this);
    const std::optional<QByteArray> bytes = co_await fetchPlanet(descriptorURL);
    if (closing(self))
        co_return std::nullopt;
    if (bytes) {
        if (auto map = BaseMapReader::read(*bytes)) {
            if (map->skipped > 0)
                qCWarning(lcPlatformMap) << "base map:" << map->skipped << "features left out";
            store(descriptorURL, *bytes);
            co_return map;
        }
        qCWarning(lcPlatformMap) << "base map unreadable:" << descriptorURL;
    }
    co_return cached(descriptorURL);
}

std::optional<QUrl> BaseMapLoader::fileURL(const QUrl &descriptorURL, const QByteArray &descriptor)
{
    const QJsonObject object = QJsonDocument::fromJson(descriptor).object();
    const QString location = object.value(QStringLiteral("geojson")).toString();
    const QUrl url = descriptorURL.resolved(QUrl(location));
    if (location.isEmpty() || !url.isValid() || !sameOrigin(url, descriptorURL))
        return std::nullopt;
    return url;
}

QCoro::Task<std::optional<QByteArray>> BaseMapLoader::fetchPlanet(QUrl descriptorURL)
{
    QPointer<BaseMapLoader> self(this);
    const Answer descriptor = co_await fetch(descriptorURL);
    if (closing(self) || !descriptor.ok)
        co_return std::nullopt;
    const std::optional<QUrl> planetURL = fileURL(descriptorURL, descriptor.body);
    if (!planetURL) {
        qCWarning(lcPlatformMap) << "base map descriptor names no file of its own origin:" << descriptorURL;
        co_return std::nullopt;
    }
    const Answer planet = co_await fetch(*planetURL);
    if (closing(self) || !planet.ok)
        co_return std::nullopt;
    co_return planet.body;
}

QCoro::Task<BaseMapLoader::Answer> BaseMapLoader::fetch(QUrl url)
{
    if (m_closing)
        co_return Answer {};
    QPointer<BaseMapLoader> self(this);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        qCWarning(lcPlatformMap) << "base map URL refused:" << url;
        co_return Answer {};
    }
    QNetworkRequest request(url);
    // No redirect is followed: a hop could lead off the tile service's origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(60'000);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network->get(request), [](QNetworkReply *r) { r->deleteLater(); });
    ReplyBodyCap cap(reply.get(), kMaxBytes);
    co_await ReplyFinished(reply.get());
    if (closing(self))
        co_return Answer {}; // aborted by the destructor: no failure worth a warning
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray bytes = cap.takeBody();
    if (cap.exceeded()) {
        qCWarning(lcPlatformMap) << "base map answer over" << kMaxBytes << "bytes stopped:" << url;
        co_return Answer {};
    }
    // A body cut short shows as a network error despite the 200.
    if (status != 200 || reply->error() != QNetworkReply::NoError) {
        qCWarning(lcPlatformMap) << "base map fetch failed:" << url << status << reply->errorString();
        co_return Answer {};
    }
    co_return Answer { true, std::move(bytes) };
}

} // namespace qvn::map

#include "moc_basemaploader.cpp"
