// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/service/bundlemanifest.h"
#include "positioning/service/bundlestoreerror.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace qvn {

/// Downloads and caches the per-building localizer bundles the server's manifest names.
///
/// Cache (under `root`): one folder per bundle location, never changed once complete; staging
/// folders ".dl-<UUID>" while a download runs (moved into place only when the bundle loads, so
/// a cut or corrupt download is never visible); "current-<building>.txt" holding the absolute
/// path of the building's current folder; "manifest-<building>.etag" the entity tag of the
/// manifest whose bundle the building last prefetched (one tag per building, so one building's
/// check never hides another's update).
///
/// Safety: the headers (credentials) go only to the base URL's scheme, host and port (the
/// rule of `AppConfig::sendsCredentialsTo`); a bundle location on another host is fetched
/// without them, and plain http is refused when the base URL is https. Redirects are never
/// followed, so no hop can carry the headers elsewhere: a 3xx answer (other than 304) is
/// `Redirected`. Every answer body is capped while it arrives (`maxFileBytes`, 64 MB unless
/// set): a larger one is stopped and `TooLarge`, and its download leaves nothing in the cache.
/// A location whose folder name would be empty, "." or "..", and a lookup-table file name that
/// is not a plain file name, are refused. Folder names carry a hash of the exact location, so
/// distinct locations never share a folder.
///
/// A value: copy freely; every operation works on its own copy (the coroutines hold one), so
/// `store.unmetered().prefetch(b)` is safe. Run on a thread with an event loop (the main
/// thread); the network manager must outlive the operations.
class BundleStore
{
public:
    using Headers = std::function<QHash<QByteArray, QByteArray>()>;
    static constexpr const char *kManifestPath = "/api/bundles/manifest";
    /// Default cap of one answer (the manifest or one bundle file): far above the largest
    /// bundle file of the large campus.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    BundleStore(QUrl baseURL, std::optional<QString> root, QNetworkAccessManager *session, Headers headers);

    /// "QHVPositioning/bundles" in the application-data folder (the temporary folder when none).
    [[nodiscard]] static QString defaultRoot();
    /// A manager shared by background checks: transfers give up after 600 s. (Linux reports no
    /// metered networks to Qt; the policy lives here so a platform that does can refuse them.)
    [[nodiscard]] static QNetworkAccessManager *unmeteredSession();
    [[nodiscard]] BundleStore unmetered() const;

    [[nodiscard]] const QUrl &baseURL() const { return m_baseURL; }
    [[nodiscard]] const QString &root() const { return m_root; }
    /// The cap of one answer body in bytes.
    void setMaxFileBytes(qint64 maxBytes) { m_maxFileBytes = maxBytes; }
    [[nodiscard]] qint64 maxFileBytes() const { return m_maxFileBytes; }

    [[nodiscard]] QCoro::Task<BundleManifest> fetchManifest() const;
    /// Nothing when the server answers 304 to the building's stored tag.
    [[nodiscard]] QCoro::Task<std::optional<std::pair<BundleManifest, std::optional<QString>>>>
    manifestIfChanged(QString building) const;
    /// The building's bundle folder, fresh from the server when possible, else the cached one.
    [[nodiscard]] QCoro::Task<QString> localizerDirectory(QString building) const;
    /// Makes sure the bundle at `localizerPath` is complete in the cache; its folder.
    [[nodiscard]] QCoro::Task<QString> download(QString localizerPath) const;
    /// The newer bundle's folder when it differs from the building's current one.
    [[nodiscard]] QCoro::Task<std::optional<QString>> prefetch(QString building) const;

    /// The building's current folder when its pointer names a complete bundle.
    [[nodiscard]] std::optional<QString> cachedDirectory(const QString &building) const;
    /// Removes every bundle folder not in `keeping` and not named by a current pointer;
    /// staging folders and plain files stay.
    void collectGarbage(const QStringList &keeping) const;

    /// Resolves a server path or absolute URL against the base URL.
    [[nodiscard]] QUrl url(const QString &location) const;
    /// The cache folder name of a location; nothing when it must be refused.
    [[nodiscard]] static std::optional<QString> folderName(const QString &location);
    [[nodiscard]] static bool isPlainFileName(const QString &name);
    [[nodiscard]] static bool isComplete(const QString &folder);
    /// Whether requests to `url` carry the headers.
    [[nodiscard]] bool mayCarryCredentials(const QUrl &url) const;

private:
    struct Answer
    {
        int status = 0;
        QByteArray body;
        QByteArray etag;
    };
    static QCoro::Task<Answer> send(
        BundleStore self, QUrl url, QString location, int timeoutMs, std::optional<QByteArray> ifNoneMatch);
    static QCoro::Task<QByteArray> get(BundleStore self, QString location);
    static QCoro::Task<BundleManifest> fetchManifestImpl(BundleStore self);
    static QCoro::Task<std::optional<std::pair<BundleManifest, std::optional<QString>>>>
    manifestIfChangedImpl(BundleStore self, QString building);
    static QCoro::Task<QString> localizerDirectoryImpl(BundleStore self, QString building);
    static QCoro::Task<QString> downloadImpl(BundleStore self, QString localizerPath);
    static QCoro::Task<std::optional<QString>> prefetchImpl(BundleStore self, QString building);

    [[nodiscard]] QString pointerPath(const QString &building) const;
    [[nodiscard]] std::optional<QString> etagPath(const QString &building) const;
    void writePointer(const QString &building, const QString &folder) const;

    QUrl m_baseURL;
    QString m_root;
    QPointer<QNetworkAccessManager> m_session;
    Headers m_headers;
    int m_transferTimeoutMs = 0;
    qint64 m_maxFileBytes = kMaxFileBytes;
};

} // namespace qvn
