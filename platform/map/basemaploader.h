// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/basemap.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

namespace qvn::map {

/// Fetches the offline base map: first the tile descriptor at the URL the caller gives (a
/// TileJSON-shaped object whose "geojson" member names the one-file map), then that file.
///
/// Safety: requests go out on the loader's own network manager with no credentials; redirects
/// are never followed, and a "geojson" location on another scheme, host or port than the
/// descriptor is refused, so nothing leaves the tile service's origin. Every answer body is
/// capped while it arrives (`kMaxBytes`): a larger "Content-Length" stops the reply as soon as
/// the headers are in, and a body without one is stopped the moment it passes the cap.
///
/// Cache: the last good file, one per descriptor URL, written whole with QSaveFile under
/// `cacheDir`, so a cut write never leaves half a map. When a fetch fails (unreachable, 4xx,
/// 5xx, a redirect, over the cap, cut short, unreadable), `load` answers with the cached map if
/// there is a readable one, else with nothing: the caller then draws its campus without a base.
/// Failures are logged, never thrown.
///
/// Main thread (any thread with an event loop). The transfers belong to the loader: destroying
/// it while a load runs aborts that load's transfer, and the load answers nothing (not even the
/// cached map) from within the destructor, so no caller is left waiting on a gone loader.
class BaseMapLoader : public QObject
{
    Q_OBJECT
public:
    /// Cap of one answer body: far above the base map of the large campus.
    static constexpr qint64 kMaxBytes = 32LL * 1024 * 1024;

    explicit BaseMapLoader(QString cacheDir, QObject *parent = nullptr);
    ~BaseMapLoader() override;

    /// "QVNBaseMap" in the caches folder (the temporary folder when there is none).
    [[nodiscard]] static QString defaultCacheDir();

    /// The base map behind `descriptorURL` (e.g. the tile base URL followed by "/planet").
    [[nodiscard]] QCoro::Task<std::optional<BaseMap>> load(QUrl descriptorURL);

    /// The cached map for `descriptorURL` when one is stored and readable.
    [[nodiscard]] std::optional<BaseMap> cached(const QUrl &descriptorURL) const;
    /// The file a descriptor names: its "geojson" member resolved against `descriptorURL`;
    /// nothing when the member is missing or empty, the bytes are no JSON object, or the file
    /// is on another scheme, host or port.
    [[nodiscard]] static std::optional<QUrl> fileURL(const QUrl &descriptorURL, const QByteArray &descriptor);
    /// Where the cached file for `descriptorURL` lives.
    [[nodiscard]] QString cachePath(const QUrl &descriptorURL) const;

private:
    struct Answer
    {
        bool ok = false;
        QByteArray body;
    };
    QCoro::Task<Answer> fetch(QUrl url);
    /// Whether a load resumed after an await must stop: the loader is gone or going.
    [[nodiscard]] static bool closing(const QPointer<BaseMapLoader> &self);
    QCoro::Task<std::optional<QByteArray>> fetchPlanet(QUrl descriptorURL);
    void store(const QUrl &descriptorURL, const QByteArray &bytes) const;

    QString m_cacheDir;
    QNetworkAccessManager *m_network = nullptr;
    /// Set by the destructor before it aborts the transfers.
    bool m_closing = false;
};

} // namespace qvn::map
