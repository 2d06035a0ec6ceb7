// SPDX-License-Identifier: MIT
#include "venue/store/venuestore.h"

#include "core/apiclient.h"
#include "core/appsettings.h"
#include "core/geo/metresperdegree.h"
#include "core/types/campusid.h"
#include "guidance/routing/navgraph.h"
#include "venue/search/navsearchdb.h"
#include "venue/store/logging.h"
#include "venue/store/spotlight.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFutureInterface>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <cstdlib>
#include <exception>

namespace qvn {

// Brings the venue data to the device and keeps it in memory for one screen model, with a disk
// cache between the network and the decoders. Loading settles the venue base first, from the
// manifest or the remembered setting, because the index, floor plan and graph paths are built on
// it. A path then goes through the disk cache or a download, its bytes are decoded on a worker
// thread, and the result is assigned to the store after the await. A file that cannot be used is
// removed from the cache so that a later call fetches it afresh. After an await the code tests a
// weak pointer before it touches members again, since the store may have been destroyed meanwhile.
const QString VenueStore::kOfflineNotice = QStringLiteral("Offline: using the cached map.");
// The wording matters to the code: load() recognises a failure notice by its leading "Couldn't"
// and clears it once an index decodes. A reworded text must keep that start, and the offline
// notice must not have it.
const QString VenueStore::kFailedNotice = QStringLiteral("Couldn't load the campus map.");
const QString VenueStore::kGraphNotice
    = QStringLiteral("Couldn't load the offline route network. Routes come from the server for now.");

namespace {

// The home campus word, as the walk graph's file name and the buildings' "campus" give it.
QString campusWord()
{
    // The length is passed along, so the conversion does not depend on a terminating zero.
    return QString::fromLatin1(kCampusId.data(), qsizetype(kCampusId.size()));
}

std::optional<QString> settingText(AppSettings &settings, const char *key)
{
    const QVariant value = settings.value(QString::fromLatin1(key));
    // A key that was never written gives nothing, while a stored empty text gives an empty string;
    // callers can tell the two apart.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

// Gives the whole content or nothing. An empty path, which cacheFilePath() returns for unusable
// names, counts as a missing file.
std::optional<QByteArray> readWholeFile(const QString &file)
{
    if (file.isEmpty())
        return std::nullopt;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = in.readAll();
    // readAll() returns what it got before an error, so without this test a partly read file would
    // pass as complete.
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Runs on a worker thread and touches no store members. An unreadable file gives two empty maps.
std::pair<VenueStore::Footprints, QMap<QString, QString>> readFootprints(const QString &file)
{
    std::pair<VenueStore::Footprints, QMap<QString, QString>> result;
    const auto bytes = readWholeFile(file);
    if (!bytes)
        return result;
    for (const NavFeature &feature : NavFeature::parseCollection(*bytes)) {
        if (!feature.code || feature.polygons.isEmpty())
            continue;
        // A later feature with the same code replaces the polygons of the earlier one. Its name is
        // replaced only if the later feature has one, so an earlier name can remain beside newer
        // polygons.
        result.first.insert(*feature.code, feature.polygons);
        if (feature.name)
            result.second.insert(*feature.code, *feature.name);
    }
    return result;
}

std::shared_ptr<const NavGraph> buildGraphFrom(const QByteArray &bytes)
{
    // The view borrows the buffer of the byte array, so the bytes must live through the parse; the
    // calling lambda holds them by value for that reason.
    return NavGraph::fromJson(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// Ends a hand-made promise. The result has to be reported before the finish, because a finished
// future accepts no more results and waiters would find none.
template <typename T> QFuture<T> finishedFuture(QFutureInterface<T> &promise, const T &value)
{
    promise.reportResult(value);
    promise.reportFinished();
    return promise.future();
}

} // namespace

// Does no network or database work: the base and search path remembered from an earlier run are
// read from the settings, which lets load() work from the cache when the manifest cannot be
// fetched.
VenueStore::VenueStore(
    APIClient &api, AppSettings &settings, SystemSearchIndex *systemSearch, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_settings(&settings)
    , m_systemSearch(systemSearch)
    , m_search(std::make_shared<NavSearchDB>())
    , m_cacheDirectory(venueCacheDirectory())
    , m_venueBase(settingText(settings, kBaseKey))
    , m_searchPath(settingText(settings, kSearchPathKey))
{
}

VenueStore::~VenueStore()
{
    // Indexing started by this store uses the index it was given; finish it while that
    // index is certainly alive.
    spotlight::waitForIndexing();
}

// ---- observed fields ----

void VenueStore::setIndex(std::optional<VenueIndex> index)
{
    // The member is replaced before the signal goes out, so a slot that reads index() gets the new
    // value.
    m_index = std::move(index);
    emit indexChanged(); // every assignment
}

void VenueStore::setLoadError(const std::optional<QString> &error)
{
    if (error == m_loadError)
        return;
    m_loadError = error;
    emit loadErrorChanged();
}

void VenueStore::setIsLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void VenueStore::setGraph(std::shared_ptr<const NavGraph> graph)
{
    m_graph = std::move(graph);
    emit graphChanged(); // every assignment
}

void VenueStore::setSearchReady(bool ready)
{
    if (ready == m_searchReady)
        return;
    m_searchReady = ready;
    emit searchReadyChanged();
}

// ---- the file cache ----

QString VenueStore::venueCacheName(const QString &path)
{
    // For example, "/venue/v3/index.json" loses its first slash and becomes
    // "venue__v3__index.json", so the cache stays one flat folder.
    QString name = path;
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    while (name.endsWith(u'/'))
        name.chop(1);
    name.replace(u'/', QStringLiteral("__"));
    name.replace(u':', u'_');
    return name;
}

QString VenueStore::venueCacheDirectory()
{
    // The static is filled on the first call and kept for the process. Qt derives the cache
    // location from the application's names, so these must be set before the first store is
    // created.
    static const QString directory = [] {
        QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (base.isEmpty())
            base = QDir::tempPath();
        return base + QStringLiteral("/QuorvaneVenue");
    }();
    return directory;
}

// An empty result means the path has no usable cache name, and reading, writing and dropping then
// do nothing. For example, "/../" is trimmed to ".." and refused here.
QString VenueStore::cacheFilePath(const QString &path) const
{
    const QString name = venueCacheName(path);
    // The name has no "/" left; these would still name the folder itself or its parent.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(0)))
        return {};
    return m_cacheDirectory + u'/' + name;
}

void VenueStore::writeCache(const QString &path, const QByteArray &bytes) const
{
    const QString file = cacheFilePath(path);
    if (file.isEmpty() || !QDir().mkpath(m_cacheDirectory))
        return;
    // Written to a temporary file and renamed over the old one: readers in other stores see
    // no file or a whole one, and a failed write leaves nothing behind.
    QSaveFile out(file);
    // The steps run in order and stop at the first failure. Without a successful commit() the old
    // file stays as it was. A failure is just logged, as the caller already has the bytes in
    // memory.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        qCWarning(lcVenue) << "venue cache write failed:" << file << out.errorString();
}

void VenueStore::dropCache(const QString &path) const
{
    const QString file = cacheFilePath(path);
    if (!file.isEmpty() && QFile::exists(file)) {
        qCWarning(lcVenue) << "dropping an unusable cached venue file:" << file;
        QFile::remove(file);
    }
}

QCoro::Task<std::optional<QByteArray>> VenueStore::download(QString path)
{
    // The store can be destroyed while the request runs, so members may be used after the await
    // only when this pointer is still set.
    QPointer<VenueStore> self(this);
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await m_api.getData(path, {}, m_maxFileBytes);
    } catch (const QVNAPIError &error) {
        // An oversized file gets a warning because trying again will not help while the cap stays
        // the same. Other failures, such as being offline, are logged at debug level.
        if (error.kind() != QVNAPIError::Kind::tooLarge)
            qCDebug(lcVenue) << "venue download failed:" << path << error.what();
        else
            qCWarning(lcVenue).noquote()
                << "venue file" << path << "is larger than" << error.message() << "and was not loaded";
    } catch (const std::exception &error) {
        qCDebug(lcVenue) << "venue download failed:" << path << error.what();
    } catch (...) {
        qCDebug(lcVenue) << "venue download failed:" << path;
    }
    // If the store is gone the bytes are still returned to the awaiting caller, but not cached,
    // since writing needs the store's members.
    if (bytes && self)
        writeCache(path, *bytes);
    co_return bytes;
}

QCoro::Task<std::optional<QByteArray>> VenueStore::fetchVenueFile(QString path)
{
    // Cached bytes are returned without a look at their content. A caller that cannot decode them
    // must call dropCache(), or the same bad file would come back on each later call.
    if (auto cached = readWholeFile(cacheFilePath(path)))
        co_return cached;
    co_return co_await download(path);
}

// ---- loading ----

QCoro::Task<> VenueStore::load()
{
    // There is no suspension between this test and setting the flag, so two calls in a row cannot
    // both start a load.
    if (m_index || m_isLoading)
        co_return;
    QPointer<VenueStore> self(this);
    setIsLoading(true);

    std::optional<ManifestDTO> manifest;
    try {
        manifest = co_await m_api.getJSON<ManifestDTO>(QStringLiteral("/api/bundles/manifest"));
    } catch (...) {
        // Any failure, whether of the network or of decoding, is treated as being offline; the
        // remembered base is then used if there is one.
        manifest.reset();
    }
    if (!self)
        co_return;
    if (manifest) {
        if (manifest->venue) {
            // Saved at once, so that stores created later and later runs start from the newest
            // base. A manifest without a venue entry leaves the remembered base in place and
            // raises no offline notice.
            m_venueBase = venueBaseFromIndexPath(manifest->venue->index);
            if (m_settings)
                m_settings->setValue(QString::fromLatin1(kBaseKey), *m_venueBase);
        }
        if (manifest->searchSqlite) {
            m_searchPath = *manifest->searchSqlite;
            if (m_settings)
                m_settings->setValue(QString::fromLatin1(kSearchPathKey), *m_searchPath);
        }
    } else {
        setLoadError(kOfflineNotice);
    }
    // This happens when no manifest has ever supplied a base, such as a first start without a
    // network. The failure notice then replaces the offline notice set just before.
    if (!m_venueBase) {
        setLoadError(kFailedNotice);
        setIsLoading(false);
        co_return;
    }

    const QString indexPath = *m_venueBase + QStringLiteral("index.json");
    const std::optional<QByteArray> bytes = co_await fetchVenueFile(indexPath);
    if (!self)
        co_return;
    if (!bytes) {
        setLoadError(kFailedNotice);
        // Search does not depend on the index: its database may already be on disk, so it is
        // opened even though the map failed.
        [[maybe_unused]] auto search = openSearch(); // runs on by itself
        setIsLoading(false);
        co_return;
    }
    // Futures are named before they are awaited: GCC 12 destroys a lambda temporary inside a
    // co_await expression twice.
    QFuture<std::optional<VenueIndex>> decoding
        = QtConcurrent::run([bytes] { return decodeVenueIndex(*bytes); });
    // The lambda holds its own copy of the bytes, so decoding does not touch the store, which may
    // go away meanwhile.
    std::optional<VenueIndex> decoded = co_await decoding;
    if (!self)
        co_return;
    const bool decodedOk = decoded.has_value();
    setIndex(std::move(decoded));
    if (decodedOk) {
        // Clears a failure notice left by an earlier attempt. The offline notice does not match
        // and stays visible, because the map shown then rests on the remembered base.
        if (m_loadError && m_loadError->startsWith(QStringLiteral("Couldn't")))
            setLoadError(std::nullopt);
    } else {
        // A file that does not decode (an error page, a cut body) must not stay cached for good,
        // and the user must see that the map did not load.
        dropCache(indexPath);
        setLoadError(kFailedNotice);
    }
    [[maybe_unused]] auto search = openSearch();
    setIsLoading(false);
}

QCoro::Task<> VenueStore::retry()
{
    // The graph notice is cleared first because loadGraph() sets it anew only when no notice is
    // present. The loaded index is kept, as just the graph is missing.
    if (m_loadError == kGraphNotice) {
        setLoadError(std::nullopt);
        co_await loadGraph();
        co_return;
    }
    setLoadError(std::nullopt);
    // load() returns at once while an index is held, so it must be emptied before the new attempt.
    setIndex(std::nullopt);
    co_await load();
}

QCoro::Task<QList<NavFeature>> VenueStore::features(QString levelId)
{
    // Looks in three places in order: the finished plans, a load already under way, and then a new
    // load. Only plans with features enter the cache, so an empty result is tried again.
    if (const auto cached = m_levelCache.constFind(levelId); cached != m_levelCache.constEnd())
        co_return *cached;
    if (const auto running = m_levelTasks.constFind(levelId); running != m_levelTasks.constEnd()) {
        // The future is copied out of the hash because the entry is removed when the load ends,
        // which would leave the iterator dangling across the await.
        const QFuture<QList<NavFeature>> future = *running;
        co_return co_await future;
    }
    if (!m_venueBase)
        co_return QList<NavFeature> {};
    QString code;
    // The index is asked first. Without a match the code comes from the id, so "x.ab.2" splits
    // into "x", "ab" and "2" and gives "ab". An id with fewer than two pieces leaves the code
    // empty.
    if (const auto owner = buildingForLevel(levelId))
        code = owner->code;
    else if (const QStringList pieces = levelId.split(u'.', Qt::SkipEmptyParts); pieces.size() >= 2)
        code = pieces[1];
    const QString path = floorPlanPath(*m_venueBase, levelId, code);

    QFutureInterface<QList<NavFeature>> promise;
    promise.reportStarted();
    // Registered before the first suspension, so a second caller for this level finds the running
    // load instead of starting its own.
    m_levelTasks.insert(levelId, promise.future());
    QPointer<VenueStore> self(this);
    const QList<NavFeature> result = co_await loadLevel(levelId, path);
    // Finished even when the store is gone; otherwise callers waiting on the shared future would
    // never resume. The promise is a local of this coroutine and does not need the store.
    finishedFuture(promise, result);
    if (self) {
        m_levelTasks.remove(levelId);
        if (!result.isEmpty())
            m_levelCache.insert(levelId, result);
    }
    co_return result;
}

QCoro::Task<QList<NavFeature>> VenueStore::loadLevel(QString levelId, QString path)
{
    Q_UNUSED(levelId);
    QPointer<VenueStore> self(this);
    const std::optional<QByteArray> bytes = co_await fetchVenueFile(path);
    if (!self || !bytes)
        co_return QList<NavFeature> {};
    QFuture<std::pair<QList<NavFeature>, bool>> parsing = QtConcurrent::run([bytes] {
        bool readable = false;
        // The flag separates a readable plan that has no features from bytes that are no feature
        // collection. The list is empty in the first case too, so it cannot decide whether to drop
        // the file.
        QList<NavFeature> features = NavFeature::parseCollection(*bytes, &readable);
        return std::make_pair(std::move(features), readable);
    });
    const std::pair<QList<NavFeature>, bool> parsed = co_await parsing;
    if (self && !parsed.second)
        dropCache(path);
    co_return parsed.first;
}

QCoro::Task<> VenueStore::loadFootprints()
{
    // Two calls made before the first one finishes both read the file. The comparisons further
    // down keep the second from signalling a change that did not happen.
    if (!m_footprints.isEmpty())
        co_return;
    const QString file = m_footprintsFile;
    if (!QFile::exists(file))
        co_return;
    QPointer<VenueStore> self(this);
    QFuture<std::pair<Footprints, QMap<QString, QString>>> reading
        = QtConcurrent::run([file] { return readFootprints(file); });
    auto [footprints, names] = co_await reading;
    if (!self)
        co_return;
    if (footprints != m_footprints) {
        // The footprints signal goes out before the names are replaced, so a slot that needs both
        // should also listen for the names signal.
        m_footprints = std::move(footprints);
        emit footprintsChanged();
    }
    if (names != m_footprintNames) {
        m_footprintNames = std::move(names);
        emit footprintNamesChanged();
    }
}

QCoro::Task<std::shared_ptr<const NavGraph>> VenueStore::loadGraph()
{
    if (m_graph) {
        // A copy: QCoro's promise moves from any lvalue handed to co_return, which would
        // empty the member and make the next call build the graph again.
        std::shared_ptr<const NavGraph> graph = m_graph;
        co_return graph;
    }
    if (m_graphTask) {
        // Copied because the first caller resets the member when it finishes, while others may
        // still be waiting.
        const QFuture<std::shared_ptr<const NavGraph>> future = *m_graphTask;
        co_return co_await future;
    }
    if (!m_venueBase)
        co_return std::shared_ptr<const NavGraph> {};
    QFutureInterface<std::shared_ptr<const NavGraph>> promise;
    promise.reportStarted();
    // Set before the await so that concurrent callers join this build. It is reset afterwards, so
    // a failed build can be tried again.
    m_graphTask = promise.future();
    QPointer<VenueStore> self(this);
    std::shared_ptr<const NavGraph> result = co_await buildGraph(*m_venueBase);
    // When the store is gone, waiting callers get an empty pointer, the same answer as a failed
    // build.
    if (!self)
        result.reset();
    finishedFuture(promise, result);
    if (!self)
        co_return std::shared_ptr<const NavGraph> {};
    m_graphTask.reset();
    setGraph(result);
    if (result) {
        // A success removes the graph notice alone, and a failure sets it just when nothing else
        // is shown, so a notice about the map itself is never overwritten.
        if (m_loadError == kGraphNotice)
            setLoadError(std::nullopt);
    } else if (!m_loadError) {
        setLoadError(kGraphNotice);
    }
    co_return result;
}

QCoro::Task<std::shared_ptr<const NavGraph>> VenueStore::buildGraph(QString base)
{
    QPointer<VenueStore> self(this);
    const QString graph = base + QStringLiteral("graph/") + campusWord();
    // The order is the preference: the ".v2.json" file is tried first, and the plain one when the
    // first cannot be fetched or gives no graph.
    const QStringList candidates { graph + QStringLiteral(".v2.json"), graph + QStringLiteral(".json") };
    for (const QString &path : candidates) {
        if (!self)
            co_return std::shared_ptr<const NavGraph> {};
        const std::optional<QByteArray> bytes = co_await fetchVenueFile(path);
        if (!self)
            co_return std::shared_ptr<const NavGraph> {};
        if (!bytes)
            continue;
        QFuture<std::shared_ptr<const NavGraph>> building
            = QtConcurrent::run([bytes] { return buildGraphFrom(*bytes); });
        std::shared_ptr<const NavGraph> graph = co_await building;
        if (graph)
            co_return graph;
        if (self)
            dropCache(path); // not a walk graph: never serve it again
    }
    co_return std::shared_ptr<const NavGraph> {};
}

QCoro::Task<> VenueStore::openSearch()
{
    if (m_searchReady)
        co_return;
    QString path;
    // A path named by the manifest, or remembered from one, wins over the default place beside the
    // index. With neither there is nothing to open, and the call ends without a notice.
    if (m_searchPath)
        path = *m_searchPath;
    else if (m_venueBase)
        path = *m_venueBase + QStringLiteral("search.sqlite");
    else
        co_return;
    const QString file = cacheFilePath(path);
    if (file.isEmpty())
        co_return;
    QPointer<VenueStore> self(this);
    if (!QFile::exists(file)) {
        const std::optional<QByteArray> bytes = co_await download(path);
        // The database is opened from disk, not from the downloaded bytes. A download whose cache
        // write failed therefore ends here as well.
        if (!self || !bytes || !QFile::exists(file))
            co_return;
    }
    // The worker holds its own reference, so the database object outlives a store destroyed while
    // the file is being opened.
    const std::shared_ptr<NavSearchDB> search = m_search;
    QFuture<bool> opening
        = QtConcurrent::run([search, file] { return search->open(QUrl::fromLocalFile(file)); });
    const bool opened = co_await opening;
    if (!self)
        co_return;
    if (!opened) {
        // A file that is no search database is deleted, and the connection to it let go (an
        // open of no file closes it), so the next call downloads and opens it afresh.
        dropCache(path);
        QFuture<void> closing = QtConcurrent::run([search] { search->open(QUrl()); });
        co_await closing;
        co_return;
    }
    // Reached just after a successful open, so a true flag means that queries have a database
    // behind them.
    setSearchReady(true);
    if (m_systemSearch && m_settings)
        reindexSpotlightIfNeeded(m_search, path, *m_systemSearch, *m_settings);
}

// ---- lookups ----

std::optional<VenueIndex::Level> VenueStore::level(const std::optional<QString> &id) const
{
    if (!id || !m_index)
        return std::nullopt;
    return m_index->level(*id);
}

std::optional<VenueIndex::Building> VenueStore::building(const std::optional<QString> &code) const
{
    if (!code || !m_index)
        return std::nullopt;
    for (const auto &building : m_index->buildings) {
        // Building codes are compared without regard to case, unlike level ids, which must match
        // exactly in buildingForLevel().
        if (building.code.compare(*code, Qt::CaseInsensitive) == 0)
            return building;
    }
    return std::nullopt;
}

std::optional<VenueIndex::Building> VenueStore::buildingForLevel(const QString &levelId) const
{
    if (!m_index)
        return std::nullopt;
    for (const auto &building : m_index->buildings) {
        for (const auto &level : building.levels) {
            if (level.id == levelId)
                return building;
        }
    }
    return std::nullopt;
}

QList<VenueIndex::Building> VenueStore::campusBuildings() const
{
    QList<VenueIndex::Building> result;
    if (!m_index)
        return result;
    for (const auto &building : m_index->buildings) {
        // A building without a campus counts as belonging to the home campus. One without levels
        // is left out, so buildingAt() cannot return it either.
        if ((!building.campus || *building.campus == campusWord()) && !building.levels.isEmpty())
            result.append(building);
    }
    return result;
}

double VenueStore::distanceM(double lon1, double lat1, double lon2, double lat2)
{
    const double north = geo::kMeanScale.north(lat1 - lat2);
    // The coordinate differences are scaled to metres on a flat plane. A degree of longitude
    // shrinks with the cosine of the latitude, taken at the middle of the two points; at 60° it is
    // half as long as at the equator.
    const double east
        = geo::MetresPerDegree::eastCosFirst(lon1 - lon2, std::cos(geo::radians((lat1 + lat2) / 2)));
    return std::sqrt(north * north + east * east);
}

std::optional<VenueIndex::Building> VenueStore::buildingAt(double lon, double lat) const
{
    std::optional<VenueIndex::Building> best;
    double bestDistance = 0;
    for (const auto &building : campusBuildings()) {
        const double distance = distanceM(lon, lat, building.lon, building.lat);
        bool matches = false;
        // The box is read as west, south, east, north, with the edges included. A box with any
        // other count of numbers is ignored and the 80 m rule applies.
        if (building.bbox && building.bbox->size() == 4) {
            const QList<double> &box = *building.bbox;
            matches = box[0] <= lon && lon <= box[2] && box[1] <= lat && lat <= box[3];
        } else {
            matches = distance < 80.0;
        }
        // Boxes may overlap, so the distance to the centre decides among matches, also for those
        // found by box. The strict comparison keeps the earlier building on a tie.
        if (matches && (!best || distance < bestDistance)) {
            best = building;
            bestDistance = distance;
        }
    }
    return best;
}

QString VenueStore::levelName(const QString &levelId) const
{
    // Without an index, an empty one answers, so the fallback naming stays in VenueIndex alone.
    return m_index ? m_index->levelName(levelId) : VenueIndex().levelName(levelId);
}

std::optional<VenueIndex::Level> VenueStore::groundLevel(const VenueIndex::Building &building)
{
    std::optional<VenueIndex::Level> best;
    for (const auto &level : building.levels) {
        // Levels with orders -2, 1 and -1 give the one with 1: it beats -2, and -1 is no closer to
        // 0. A building without levels gives nothing.
        if (!best || std::llabs(level.verticalOrder) < std::llabs(best->verticalOrder))
            best = level;
    }
    return best;
}

QString VenueStore::venueBaseFromIndexPath(const QString &indexPath)
{
    if (indexPath.endsWith(QStringLiteral("index.json")))
        return indexPath.chopped(10);
    return indexPath + u'/';
}

QString VenueStore::floorPlanPath(const QString &base, const QString &levelId, const QString &buildingCode)
{
    // The base must already end in a slash. With "/v/", level "x.ab.2" and code "ab" the result is
    // "/v/buildings/ab/x.ab.2.geojson".
    return base + QStringLiteral("buildings/") + buildingCode + u'/' + levelId + QStringLiteral(".geojson");
}

} // namespace qvn

#include "moc_venuestore.cpp"
