// SPDX-License-Identifier: MIT
#pragma once

#include "venue/store/navfeature.h"
#include "venue/store/venueindex.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace qvn {

class APIClient;
class AppSettings;
class NavGraph;
class NavSearchDB;
class SystemSearchIndex;

/// Loader and in-memory holder of the venue bundle: the venue index ("index.json"), floor
/// plans per level, building footprints, the walk graph and the place-search database.
///
/// Each screen model that needs venue data creates its own store and calls `load()`. Stores
/// share two settings ("qvn.venue.base", "qvn.venue.searchPath") and one file cache
/// ("<cache folder>/QuorvaneVenue"): a file fetched once is read from disk by every later store
/// and never revalidated, because new venue data comes under new paths (a new venue base named
/// by the bundle manifest). Cache files are written whole and atomically (QSaveFile), so a cut
/// download leaves no file; a cached file that fails to decode or open is deleted, so the next
/// attempt downloads it again. A venue file larger than `maxFileBytes` (64 MB unless set) is
/// stopped while it arrives, logged as too large and never cached; the load sees no file.
/// Venue files go through the API client, so they follow no redirect and carry credentials only
/// to its own origin.
///
/// Threads: main thread only. JSON and GeoJSON decoding and the graph build run on worker
/// threads; results are assigned back on the main thread. Loads that several callers ask for
/// at once (a level's floor plan, the graph) run once and are shared. Coroutines hold the
/// store weakly: a store destroyed mid-load ends its loads without result.
///
/// Observed fields notify only on a real change, except `index` and `graph`, which notify on
/// every assignment.
class VenueStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasIndex READ hasIndex NOTIFY indexChanged)
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasGraph READ hasGraph NOTIFY graphChanged)
    Q_PROPERTY(bool searchReady READ searchReady NOTIFY searchReadyChanged)

public:
    using Footprints = QMap<QString, QList<NavPolygon>>;

    static constexpr const char *kBaseKey = "qvn.venue.base";
    static constexpr const char *kSearchPathKey = "qvn.venue.searchPath";
    /// Default cap of one venue file: far above the walk graph and search database of the
    /// large campus.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    /// The user-facing notices.
    static const QString kOfflineNotice; ///< "Offline: using the cached map."
    static const QString kFailedNotice; ///< "Couldn't load the campus map."
    static const QString
        kGraphNotice; ///< "Couldn't load the offline route network. Routes come from the server for now."

    /// `api`, `settings` and `systemSearch` (optional) must outlive the store.
    explicit VenueStore(APIClient &api, AppSettings &settings, SystemSearchIndex *systemSearch = nullptr,
        QObject *parent = nullptr);
    ~VenueStore() override;

    // ---- observed fields ----
    [[nodiscard]] const std::optional<VenueIndex> &index() const { return m_index; }
    [[nodiscard]] bool hasIndex() const { return m_index.has_value(); }
    [[nodiscard]] const std::optional<QString> &loadError() const { return m_loadError; }
    [[nodiscard]] QString loadErrorText() const { return m_loadError.value_or(QString()); }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] std::shared_ptr<const NavGraph> graph() const { return m_graph; }
    [[nodiscard]] bool hasGraph() const { return m_graph != nullptr; }
    [[nodiscard]] bool searchReady() const { return m_searchReady; }
    [[nodiscard]] const Footprints &footprints() const { return m_footprints; }
    [[nodiscard]] const QMap<QString, QString> &footprintNames() const { return m_footprintNames; }

    /// The store's own place-search database (opened by `openSearch()`).
    [[nodiscard]] NavSearchDB &search() const { return *m_search; }
    /// The same database, shared: a query on a worker thread keeps it alive past the store.
    [[nodiscard]] std::shared_ptr<NavSearchDB> searchDatabase() const { return m_search; }
    [[nodiscard]] std::optional<QString> venueBase() const { return m_venueBase; }
    [[nodiscard]] std::optional<QString> searchPath() const { return m_searchPath; }

    // ---- loading ----
    /// Asks for the bundle manifest (falling back to the remembered venue base), then loads the
    /// venue index (cache first) and starts `openSearch()`. Returns at once while loading or
    /// once an index is loaded.
    QCoro::Task<> load();
    /// After the walk-graph notice: loads the graph again. Otherwise clears notice and index
    /// and loads again.
    QCoro::Task<> retry();
    /// The bytes of a venue file: the cached copy, else a download that is cached. Nothing
    /// when neither works.
    QCoro::Task<std::optional<QByteArray>> fetchVenueFile(QString path);
    /// The floor plan of one level, loaded once per store (callers at the same time share one
    /// load); empty when nothing could be loaded (and then tried again on the next call).
    QCoro::Task<QList<NavFeature>> features(QString levelId);
    /// Fills `footprints` and `footprintNames` from the footprints file (once).
    QCoro::Task<> loadFootprints();
    /// The walk graph from "graph/tavrin.v2.json", else "graph/tavrin.json"; built once and
    /// shared by concurrent callers. Nothing (and the walk-graph notice when no other notice is
    /// shown) when neither gives a graph.
    QCoro::Task<std::shared_ptr<const NavGraph>> loadGraph();
    /// Brings the search database to the device and opens it; sets `searchReady` and refreshes
    /// the system search index once per database version.
    QCoro::Task<> openSearch();

    // ---- lookups (answer from whatever `index` holds) ----
    [[nodiscard]] std::optional<VenueIndex::Level> level(const std::optional<QString> &id) const;
    /// Case-insensitive.
    [[nodiscard]] std::optional<VenueIndex::Building> building(const std::optional<QString> &code) const;
    [[nodiscard]] std::optional<VenueIndex::Building> buildingForLevel(const QString &levelId) const;
    /// Buildings of the home campus ("tavrin", or no campus) that have levels, in index order.
    [[nodiscard]] QList<VenueIndex::Building> campusBuildings() const;
    /// The campus building the point (degrees) lies in: inside a 4-number bbox, or (without
    /// one) closer than 80 m to its centre; the nearest centre among several.
    [[nodiscard]] std::optional<VenueIndex::Building> buildingAt(double lon, double lat) const;
    [[nodiscard]] QString levelName(const QString &levelId) const;

    // ---- pure helpers ----
    /// The level closest to vertical order 0 (earlier on ties).
    [[nodiscard]] static std::optional<VenueIndex::Level> groundLevel(const VenueIndex::Building &building);
    /// Cache file name of a path: outer "/" removed, "/" → "__", ":" → "_".
    [[nodiscard]] static QString venueCacheName(const QString &path);
    /// "<caches folder>/QuorvaneVenue" (temporary folder when there is none), worked out once.
    [[nodiscard]] static QString venueCacheDirectory();
    /// The venue base of a manifest's index path: without a trailing "index.json", else + "/".
    [[nodiscard]] static QString venueBaseFromIndexPath(const QString &indexPath);
    /// "buildings/<code>/<level>.geojson" under `base`; the code from `index` when it has the
    /// level, else the level id's second dot piece.
    [[nodiscard]] static QString floorPlanPath(
        const QString &base, const QString &levelId, const QString &buildingCode);
    /// Equirectangular distance in metres.
    [[nodiscard]] static double distanceM(double lon1, double lat1, double lon2, double lat2);

    /// Where the footprints resource is read (default ":/qhv-footprints.json").
    void setFootprintsFile(const QString &path) { m_footprintsFile = path; }
    /// Another cache folder for this store (tests, tools).
    void setCacheDirectory(const QString &dir) { m_cacheDirectory = dir; }
    [[nodiscard]] QString cacheDirectory() const { return m_cacheDirectory; }
    [[nodiscard]] QString cacheFilePath(const QString &path) const;
    /// The cap of one downloaded venue file in bytes.
    void setMaxFileBytes(qint64 maxBytes) { m_maxFileBytes = maxBytes; }
    [[nodiscard]] qint64 maxFileBytes() const { return m_maxFileBytes; }

signals:
    void indexChanged();
    void loadErrorChanged();
    void isLoadingChanged();
    void graphChanged();
    void searchReadyChanged();
    void footprintsChanged();
    void footprintNamesChanged();

private:
    void setIndex(std::optional<VenueIndex> index);
    void setLoadError(const std::optional<QString> &error);
    void setIsLoading(bool loading);
    void setGraph(std::shared_ptr<const NavGraph> graph);
    void setSearchReady(bool ready);
    /// A download through the API client, written to the cache; nothing on failure.
    QCoro::Task<std::optional<QByteArray>> download(QString path);
    void writeCache(const QString &path, const QByteArray &bytes) const;
    void dropCache(const QString &path) const;
    QCoro::Task<QList<NavFeature>> loadLevel(QString levelId, QString path);
    QCoro::Task<std::shared_ptr<const NavGraph>> buildGraph(QString base);

    APIClient &m_api;
    QPointer<AppSettings> m_settings;
    SystemSearchIndex *m_systemSearch = nullptr;
    std::shared_ptr<NavSearchDB> m_search;
    QString m_cacheDirectory;
    QString m_footprintsFile = QStringLiteral(":/qhv-footprints.json");
    qint64 m_maxFileBytes = kMaxFileBytes;

    std::optional<VenueIndex> m_index;
    std::optional<QString> m_loadError;
    bool m_isLoading = false;
    std::shared_ptr<const NavGraph> m_graph;
    bool m_searchReady = false;
    Footprints m_footprints;
    QMap<QString, QString> m_footprintNames;

    QHash<QString, QList<NavFeature>> m_levelCache;
    QHash<QString, QFuture<QList<NavFeature>>> m_levelTasks;
    std::optional<QFuture<std::shared_ptr<const NavGraph>>> m_graphTask;
    std::optional<QString> m_venueBase;
    std::optional<QString> m_searchPath;
};

} // namespace qvn
