// SPDX-License-Identifier: MIT
// The venue store against the dev server over loopback: cache filling and offline reuse,
// venue versions, shared in-flight loads, the walk-graph fallback, recovery from bad cached
// files, cut downloads, credentials, and system search indexing once per version.
#include "core/apiclient.h"
#include "core/appsettings.h"
#include "core/waitfortask.h"
#include "guidance/routing/navgraph.h"
#include "platform/systemsearch/memorysystemsearchindex.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devvenuefiles.h"
#include "venue/search/navsearchdb.h"
#include "venue/store/spotlight.h"
#include "venue/store/venuepositioninginputs.h"
#include "venue/store/venuestore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace qvn;

namespace {

// Runs real VenueStore objects against a local dev server and judges them by what they return,
// what lies in the cache folder and how many requests the server counted. Each test builds one Env
// and takes its stores from it. Those stores share the folder, settings and search index, so a
// second store acts like a later start of the app. waitForTask runs a coroutine to its end, while
// the QTRY macros wait for work that goes on after load() returns, such as opening the search
// database. Faults, paths and files have to be changed before the store that should see them
// loads.
const QString kLevel = QStringLiteral("QHV.HG.E");
const QString kLevelPath = QStringLiteral("/venue/buildings/HG/QHV.HG.E.geojson");

QString campusDir()
{
    // Without the environment variable this becomes "/campus", and the check in initTestCase then
    // normally stops the run before any test starts.
    return qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus");
}

// Copies a folder with its subfolders and stops at the first failure, leaving what was copied so
// far. QFile::copy does not overwrite, so the target should not hold files of the same names.
bool copyTree(const QString &from, const QString &to)
{
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    // Without NoDotAndDotDot the recursion would enter the folder itself and its parent.
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// Replaces the file or creates it with any missing folders. QVERIFY leaves only this helper when
// it fails: the test is marked as failed, but the caller carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// Lets a test start several loads without waiting for each. The level id is taken by value because
// a reference could dangle once the coroutine is suspended. The store and the list have to outlive
// the task.
QCoro::Task<> collectFeatures(VenueStore *store, QString levelId, QList<QList<NavFeature>> *out)
{
    out->append(co_await store->features(levelId));
}

// The same for the graph. The shared pointers are kept so that a test can check whether all
// callers got one object.
QCoro::Task<> collectGraph(VenueStore *store, QList<std::shared_ptr<const NavGraph>> *out)
{
    out->append(co_await store->loadGraph());
}

/// One dev server, API client, settings file, cache folder and system search index per test.
struct Env
{
    // Members are destroyed in reverse order, so the client and settings go before the folder and
    // the server. Stores refer to members of this struct, so declare them after the Env to have
    // them destroyed first.
    dev::DevServerThread server;
    QTemporaryDir dir;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<AppSettings> settings;
    MemorySystemSearchIndex systemSearch;
    dev::DevVenueFiles *files = nullptr;

    Env()
    {
        AppConfig config;
        config.baseURL = server.baseURL();
        api = std::make_unique<APIClient>(config);
        // Gives the client a token. Without one, the check that no credentials reach another
        // server would prove nothing.
        api->setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        files = dev::DevVenueFiles::of(server.server());
    }
    QString cacheDir() const { return dir.filePath(QStringLiteral("cache")); }
    // Each call makes a store with empty memory on the same folder and settings. The folder is set
    // before the store is handed out, so no test loads from or writes to the user's real cache.
    std::unique_ptr<VenueStore> store()
    {
        auto s = std::make_unique<VenueStore>(*api, *settings, &systemSearch);
        s->setCacheDirectory(cacheDir());
        return s;
    }
    /// Requests that were not for venue files (the manifest).
    int otherRequests() const
    {
        // The cast is there only to call server() from a const method. The count covers everything
        // since the server started, so tests compare it with an earlier value or a known total.
        return const_cast<dev::DevServerThread &>(server).server().requestCount() - files->totalRequests();
    }
    void setOffline(bool offline)
    {
        // The server keeps running and answers with a failure. Going back online installs empty
        // faults, which also clears any other fault set before.
        server.server().setFaults(offline ? dev::DevFaults::unavailable() : dev::DevFaults {});
    }
};

/// A one-shot HTTP server that records the request and sends a body cut short.
class CuttingServer : public QObject
{
public:
    CuttingServer()
    {
        // No port is given, so the system picks a free one, which port() reports.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            // The socket is the context object, so the connection ends with it. The request can
            // arrive in pieces, so nothing is sent until the blank line that ends the headers is
            // in.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                request += socket->readAll();
                if (!request.contains("\r\n\r\n"))
                    return;
                // Announces 100000 bytes but sends only 29 and then closes, so the client can tell
                // that the body is incomplete.
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n"
                    "{\"buildings\": [ {\"code\": \"HG\"");
                socket->flush();
                socket->disconnectFromHost();
            });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray request;

private:
    QTcpServer m_server;
};

} // namespace

class TestVenueStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here skips all the tests, so a missing sample campus shows up once with a
        // clear message.
        QVERIFY2(
            QFile::exists(campusDir() + QStringLiteral("/venue/index.json")), "sample campus not generated");
        // Looks only at the path of the default folder. The tests themselves work in the temporary
        // folder of their Env.
        QVERIFY(VenueStore::venueCacheDirectory().endsWith(QStringLiteral("/QuorvaneVenue")));
        QVERIFY(VenueStore::venueCacheDirectory().startsWith(
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
    }

    void firstLoadFillsCacheAndSecondStoreWorksOffline()
    {
        Env env;
        auto first = env.store();
        QSignalSpy indexSpy(first.get(), &VenueStore::indexChanged);
        QSignalSpy loadingSpy(first.get(), &VenueStore::isLoadingChanged);
        // The task starts at the call and is suspended at its first wait, so the second call
        // really meets a load in progress.
        auto running = first->load();
        auto again = first->load(); // returns at once while loading
        waitForTask(std::move(running));
        waitForTask(std::move(again));
        QVERIFY(first->index());
        QCOMPARE(first->loadError(), std::optional<QString> {});
        QCOMPARE(indexSpy.count(), 1);
        // Once for the start and once for the end. The second call adds no change of its own.
        QCOMPARE(loadingSpy.count(), 2);
        QCOMPARE(env.otherRequests(), 1); // one manifest request for two calls
        QCOMPARE(env.files->requests(QStringLiteral("/venue/index.json")), 1);
        QVERIFY(QFile::exists(env.cacheDir() + QStringLiteral("/venue__index.json")));
        // The base is stored in the settings so that a later store knows which cached files to
        // open when the manifest cannot be fetched.
        QCOMPARE(env.settings->value(QString::fromLatin1(VenueStore::kBaseKey)).toString(),
            QStringLiteral("/venue/"));
        // load() may return before the search database is ready, so this has to be polled.
        QTRY_VERIFY(first->searchReady());
        QVERIFY(QFile::exists(env.cacheDir() + QStringLiteral("/venue__search.sqlite")));
        QVERIFY(!first->search().search(QStringLiteral("HG"), std::nullopt, 5).isEmpty());
        QVERIFY(!waitForTask(first->features(kLevel)).isEmpty());
        waitForTask(first->load()); // loaded: no request
        QCOMPARE(env.otherRequests(), 1);

        // A second store, offline: index, floor plan and search database from the cache.
        env.setOffline(true);
        // Starts with nothing in memory, so all it can offer comes from the cache folder and the
        // remembered base.
        auto second = env.store();
        waitForTask(second->load());
        QCOMPARE(second->index(), first->index());
        // An error text and a usable index can exist together: the notice says that the data comes
        // from the cache, not that loading failed.
        QCOMPARE(second->loadError(), std::optional<QString>(VenueStore::kOfflineNotice));
        QVERIFY(!waitForTask(second->features(kLevel)).isEmpty());
        QTRY_VERIFY(second->searchReady());
        QCOMPARE(env.files->requests(QStringLiteral("/venue/index.json")), 1);
        QCOMPARE(env.files->requests(kLevelPath), 1);

        // No cache and no remembered base while offline: the map did not load.
        env.settings->remove(QString::fromLatin1(VenueStore::kBaseKey));
        auto third = env.store();
        waitForTask(third->load());
        QVERIFY(!third->index());
        QCOMPARE(third->loadError(), std::optional<QString>(VenueStore::kFailedNotice));
    }

    void loadedGraphStays()
    {
        Env env;
        auto store = env.store();
        waitForTask(store->load());
        // Held for the whole test, so an equal pointer later means the same object and not a new
        // graph at a reused address.
        const auto graph = waitForTask(store->loadGraph());
        QVERIFY(graph);
        // Handing the kept graph out leaves it kept: later calls get it without a rebuild.
        QCOMPARE(waitForTask(store->loadGraph()), graph);
        QVERIFY(store->hasGraph());
        QCOMPARE(waitForTask(store->loadGraph()), graph);
    }

    void newVersionReplacesCacheAndReindexesOnce()
    {
        Env env;
        auto first = env.store();
        waitForTask(first->load());
        QTRY_VERIFY(first->searchReady());
        QTRY_COMPARE(env.systemSearch.indexCalls(), 1);
        // The version is the path of the search database. Waiting for it matters: a second store
        // started before it is saved could index again.
        QTRY_COMPARE(env.settings->value(QString::fromLatin1(spotlight::kVersionKey)).toString(),
            QStringLiteral("/venue/search.sqlite"));
        const qsizetype indexed = env.systemSearch.items().size();
        QVERIFY(indexed > 0);
        QVERIFY(waitForTask(first->loadGraph()));

        // A second store of the same version opens the database but does not index again.
        auto same = env.store();
        waitForTask(same->load());
        QTRY_VERIFY(same->searchReady());

        // Publish version 2 under new paths, with a renamed building.
        QTemporaryDir v2;
        // Works on a copy because the index is edited below, and the sample campus is shared by
        // all tests.
        QVERIFY(copyTree(campusDir() + QStringLiteral("/venue"), v2.filePath(QStringLiteral("venue"))));
        QVERIFY(copyTree(campusDir() + QStringLiteral("/graph"), v2.filePath(QStringLiteral("graph"))));
        QFile indexFile(v2.filePath(QStringLiteral("venue/index.json")));
        QVERIFY(indexFile.open(QIODevice::ReadOnly));
        QByteArray json = indexFile.readAll();
        indexFile.close();
        // replace() does nothing when the text is absent, so this makes sure that the rename
        // really happens.
        QVERIFY(json.contains("\"Main Building\""));
        json.replace("\"Main Building\"", "\"Main Building 2\"");
        writeFile(indexFile.fileName(), json);
        env.files->setVersionRoot(QStringLiteral("v2"), v2.path());
        {
            auto &state = env.server.server().state();
            // The server reads this state while answering requests, hence the lock. The inner
            // braces release it before the next load asks for the manifest.
            QMutexLocker lock(&state.mutex);
            state.venueIndexPath = QStringLiteral("/venue/v2/index.json");
            state.venueSearchPath = QStringLiteral("/venue/v2/search.sqlite");
        }
        auto next = env.store();
        waitForTask(next->load());
        QVERIFY(next->index());
        // The building is looked up as "hg" although its code is "HG": building codes are matched
        // without regard to case.
        QCOMPARE(next->building(QStringLiteral("hg"))->name, QStringLiteral("Main Building 2"));
        QVERIFY(!waitForTask(next->features(kLevel)).isEmpty());
        QVERIFY(waitForTask(next->loadGraph()));
        QTRY_VERIFY(next->searchReady());
        // Every file of the new version came from its own paths, none from the old cache.
        for (const QString &path :
            { QStringLiteral("/venue/v2/index.json"),
                QStringLiteral("/venue/v2/buildings/HG/QHV.HG.E.geojson"),
                QStringLiteral("/venue/v2/graph/tavrin.v2.json"), QStringLiteral("/venue/v2/search.sqlite") })
            QCOMPARE(env.files->requests(path), 1);
        QCOMPARE(env.settings->value(QString::fromLatin1(VenueStore::kBaseKey)).toString(),
            QStringLiteral("/venue/v2/"));
        // The total for all three stores: one run for each of the two versions.
        QTRY_COMPARE(env.systemSearch.indexCalls(), 2);
        QTRY_COMPARE(env.settings->value(QString::fromLatin1(spotlight::kVersionKey)).toString(),
            QStringLiteral("/venue/v2/search.sqlite"));
        QCOMPARE(env.systemSearch.items().size(), indexed); // the domain was replaced, not added to
        // One delete for each of the two index runs, the first included, although nothing had been
        // indexed by then.
        QCOMPARE(env.systemSearch.deleteCalls(), 2);
    }

    void concurrentLoadsShareOneDownload()
    {
        Env env;
        auto store = env.store();
        waitForTask(store->load());
        QList<QList<NavFeature>> levels;
        // All three start before the event loop runs again, so the second and third find the first
        // download still open.
        auto a = collectFeatures(store.get(), kLevel, &levels);
        auto b = collectFeatures(store.get(), kLevel, &levels);
        auto c = collectFeatures(store.get(), kLevel, &levels);
        QList<std::shared_ptr<const NavGraph>> graphs;
        auto g1 = collectGraph(store.get(), &graphs);
        auto g2 = collectGraph(store.get(), &graphs);
        auto g3 = collectGraph(store.get(), &graphs);
        QTRY_COMPARE(levels.size(), 3);
        QTRY_COMPARE(graphs.size(), 3);
        QCOMPARE(env.files->requests(kLevelPath), 1);
        QVERIFY(!levels[0].isEmpty());
        QCOMPARE(levels[1].size(), levels[0].size());
        QCOMPARE(levels[2].first().id, levels[0].first().id);
        QCOMPARE(env.files->requests(QStringLiteral("/venue/graph/tavrin.v2.json")), 1);
        QVERIFY(graphs[0]);
        // Equal pointers show that the graph was also built only once, not merely downloaded once.
        QCOMPARE(graphs[1], graphs[0]);
        QCOMPARE(graphs[2], graphs[0]);
        QCOMPARE(store->graph(), graphs[0]);
        // Later calls are answered from memory.
        QCOMPARE(waitForTask(store->features(kLevel)).size(), levels[0].size());
        QCOMPARE(env.files->requests(kLevelPath), 1);
    }

    void graphFallback_data()
    {
        // hasV2 is false in every row. The store asks for the v2 file first and turns to the other
        // one only when that fails.
        QTest::addColumn<bool>("hasV2");
        QTest::addColumn<bool>("hasV1");
        QTest::addColumn<bool>("offlineNotice");
        QTest::addColumn<bool>("graph");
        QTest::addColumn<QString>("notice");
        QTest::newRow("fallback file") << false << true << false << true << QString();
        QTest::newRow("neither file") << false << false << false << false << VenueStore::kGraphNotice;
        // The graph fails here too, but the offline notice is already showing and is not replaced
        // by the graph notice.
        QTest::newRow("neither, offline notice stays")
            << false << false << true << false << VenueStore::kOfflineNotice;
    }
    void graphFallback()
    {
        QFETCH(bool, hasV2);
        QFETCH(bool, hasV1);
        QFETCH(bool, offlineNotice);
        QFETCH(bool, graph);
        QFETCH(QString, notice);
        Env env;
        QTemporaryDir root;
        // Only the venue folder is copied, so the graph files exist just where the row asks for
        // them.
        QVERIFY(copyTree(campusDir() + QStringLiteral("/venue"), root.filePath(QStringLiteral("venue"))));
        QFile v2(campusDir() + QStringLiteral("/graph/tavrin.v2.json"));
        QVERIFY(v2.open(QIODevice::ReadOnly));
        const QByteArray graphBytes = v2.readAll();
        if (hasV2)
            writeFile(root.filePath(QStringLiteral("graph/tavrin.v2.json")), graphBytes);
        // The fallback file gets the bytes of the v2 file, so the row tests which path is asked
        // for and not a second format.
        if (hasV1)
            writeFile(root.filePath(QStringLiteral("graph/tavrin.json")), graphBytes);
        env.files->setRoot(root.path());

        auto store = env.store();
        waitForTask(store->load());
        QVERIFY(store->index());
        if (offlineNotice) {
            // Loaded from the cache while the manifest fails.
            env.setOffline(true);
            // The first store has filled the cache, so this one can show an index together with
            // the offline notice.
            auto cached = env.store();
            waitForTask(cached->load());
            QCOMPARE(cached->loadError(), std::optional<QString>(VenueStore::kOfflineNotice));
            store = std::move(cached);
        }
        const auto result = waitForTask(store->loadGraph());
        QCOMPARE(bool(result), graph);
        QCOMPARE(store->loadErrorText(), notice);
        // Offline, the server turns every request away before it reaches the files.
        const int expectedRequests = offlineNotice ? 0 : 1;
        QCOMPARE(env.files->requests(QStringLiteral("/venue/graph/tavrin.v2.json")), expectedRequests);
        QCOMPARE(env.files->requests(QStringLiteral("/venue/graph/tavrin.json")), expectedRequests);

        if (!graph && !offlineNotice) {
            // Retry after the graph notice loads only the graph: no manifest, index kept.
            const int manifests = env.otherRequests();
            // The file appears in the folder the server already serves, so the retry finds it at
            // the fallback path.
            writeFile(root.filePath(QStringLiteral("graph/tavrin.json")), graphBytes);
            waitForTask(store->retry());
            QVERIFY(store->graph());
            QVERIFY(store->index());
            QCOMPARE(store->loadError(), std::optional<QString> {});
            // An unchanged count means that retry() went straight to the graph and asked for no
            // new manifest.
            QCOMPARE(env.otherRequests(), manifests);
        }
    }

    void corruptCachedFilesRecover()
    {
        Env env;
        {
            // The inner scope destroys this store, and with it the search database it had opened,
            // before the files are overwritten.
            auto filler = env.store();
            waitForTask(filler->load());
            QVERIFY(!waitForTask(filler->features(kLevel)).isEmpty());
            QVERIFY(waitForTask(filler->loadGraph()));
            QTRY_VERIFY(filler->searchReady());
        }
        const QString cache = env.cacheDir();
        const QStringList names { QStringLiteral("venue__index.json"),
            QStringLiteral("venue__buildings__HG__QHV.HG.E.geojson"),
            QStringLiteral("venue__graph__tavrin.v2.json"), QStringLiteral("venue__search.sqlite") };
        // An HTML error page is neither JSON nor a database, so every cached file is present but
        // unreadable.
        for (const QString &name : names)
            writeFile(cache + u'/' + name, QByteArrayLiteral("<html>502 Bad Gateway</html>"));

        auto store = env.store();
        QSignalSpy readySpy(store.get(), &VenueStore::searchReadyChanged);
        // The server is reachable, yet this load fails: the store opens the cached index, finds it
        // unusable, deletes it and does not download it in the same attempt.
        waitForTask(store->load());
        QVERIFY(!store->index());
        QCOMPARE(store->loadError(), std::optional<QString>(VenueStore::kFailedNotice));
        // Polled because the database is opened and removed outside load(), while the bad index is
        // already gone when load() returns.
        QTRY_VERIFY(!QFile::exists(cache + QStringLiteral("/venue__search.sqlite")));
        QVERIFY(!QFile::exists(cache + QStringLiteral("/venue__index.json")));
        QVERIFY(!store->searchReady());
        QVERIFY(waitForTask(store->features(kLevel)).isEmpty());
        QVERIFY(!QFile::exists(cache + QStringLiteral("/venue__buildings__HG__QHV.HG.E.geojson")));
        QVERIFY(!waitForTask(store->loadGraph()));
        QVERIFY(!QFile::exists(cache + QStringLiteral("/venue__graph__tavrin.v2.json")));

        // The next attempts download whole files again.
        waitForTask(store->retry());
        QVERIFY(store->index());
        QCOMPARE(store->loadError(), std::optional<QString> {});
        QTRY_VERIFY(store->searchReady());
        // One signal, from the retry. The broken database never caused a change of the ready
        // state.
        QCOMPARE(readySpy.count(), 1);
        QVERIFY(!waitForTask(store->features(kLevel)).isEmpty());
        QVERIFY(waitForTask(store->loadGraph()));
        // One request came from the first store and one from the retry. The failed attempt in
        // between read the cache and made none.
        QCOMPARE(env.files->requests(QStringLiteral("/venue/index.json")), 2);
        QCOMPARE(env.files->requests(QStringLiteral("/venue/search.sqlite")), 2);
        QCOMPARE(env.files->requests(kLevelPath), 2);
    }

    void cutDownloadLeavesNothingAndNoCredentialsElsewhere()
    {
        Env env;
        CuttingServer cutting;
        // A full address on another port, so the store has to fetch the index from a server that
        // is not the one the token belongs to.
        const QString path = QStringLiteral("http://127.0.0.1:%1/cut/index.json").arg(cutting.port());
        {
            auto &state = env.server.server().state();
            QMutexLocker lock(&state.mutex);
            state.venueIndexPath = path;
            state.venueSearchPath = QString(); // not named
        }
        auto store = env.store();
        waitForTask(store->load());
        QVERIFY(!store->index());
        QCOMPARE(store->loadError(), std::optional<QString>(VenueStore::kFailedNotice));
        // Shows that the request really arrived. With an empty request the two header checks below
        // would pass for nothing.
        QVERIFY(!cutting.request.isEmpty());
        // Header names may be written in any case, so the request is lowered before the search.
        const QByteArray lower = cutting.request.toLower();
        QVERIFY(!lower.contains("authorization:"));
        QVERIFY(!lower.contains("x-qvn-token:"));
        // Nothing half-written in the cache, not even a temporary file.
        QTRY_VERIFY(QDir(env.cacheDir())
                        .entryList(QDir::Files | QDir::Hidden)
                        .filter(QStringLiteral("cut"))
                        .isEmpty());
    }

    // A venue file over the store's cap is stopped, declared or counted, and never cached; the
    // store's cap, not the API client's, is the one that counts.
    void oversizedFilesAreNotCached_data()
    {
        QTest::addColumn<qint64>("filler");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("accepted");
        constexpr qint64 cap = 256 * 1024;
        QTest::newRow("over, with length") << cap + 1 << false << false;
        // A chunked answer states no length, so the store has to count the bytes as they arrive.
        QTest::newRow("over, chunked") << cap + 1 << true << false;
        // Exactly 262144 bytes are accepted, while 262145 in the rows above are refused: the cap
        // itself is still allowed.
        QTest::newRow("at the cap, chunked") << cap << true << true;
    }
    void oversizedFilesAreNotCached()
    {
        QFETCH(qint64, filler);
        QFETCH(bool, chunked);
        QFETCH(bool, accepted);
        Env env;
        // Far below the accepted row's 262144 bytes, so that row would fail if the client's own
        // limit were applied to venue files.
        env.api->setMaxAnswerBytes(1024);
        auto store = env.store();
        QCOMPARE(store->maxFileBytes(), qint64(64) * 1024 * 1024);
        store->setMaxFileBytes(256 * 1024);
        dev::DevFaults faults;
        // Limits the fault to venue files, leaving other paths unaffected.
        faults.pathPrefix = QStringLiteral("/venue/");
        faults.fillerBytes = filler;
        faults.chunked = chunked;
        env.server.server().setFaults(faults);
        const QString path = QStringLiteral("/venue/index.json");
        // Has to be registered before the fetch. Qt fails the test when an expected message does
        // not appear, so this also checks that the warning is given.
        if (!accepted)
            QTest::ignoreMessage(
                QtWarningMsg, "venue file /venue/index.json is larger than 262144 bytes and was not loaded");
        // Fetches the raw file without load(), so the filler bytes are not decoded and need not be
        // valid JSON.
        const auto bytes = waitForTask(store->fetchVenueFile(path));
        QCOMPARE(bytes.has_value(), accepted);
        if (bytes)
            QCOMPARE(qint64(bytes->size()), filler);
        QCOMPARE(QFile::exists(store->cacheFilePath(path)), accepted);
        // Looks at the whole folder, hidden files included, so a leftover temporary file under
        // another name is found as well.
        if (!accepted)
            QCOMPARE(QDir(env.cacheDir()).entryList(QDir::Files | QDir::Hidden), QStringList {});
    }

    void lookupsAndPositioningInputs()
    {
        Env env;
        auto store = env.store();
        // Lookups work before load(): a building is simply not found, and a level name falls back
        // to the last part of its id.
        QVERIFY(!store->building(QStringLiteral("HG")));
        QCOMPARE(store->levelName(QStringLiteral("QHV.HG.3")), QStringLiteral("3"));
        QCOMPARE(store->levelName(QString()), QString());
        waitForTask(store->load());
        const auto hg = store->building(QStringLiteral("hg"));
        QVERIFY(hg);
        QVERIFY(store->level(kLevel));
        // Level ids are matched by exact case, unlike the building codes above.
        QVERIFY(!store->level(kLevel.toLower()));
        QCOMPARE(store->buildingForLevel(kLevel)->code, QStringLiteral("HG"));
        QCOMPARE(store->buildingAt(hg->lon, hg->lat)->code, QStringLiteral("HG"));
        // One degree of longitude is tens of kilometres at this latitude, far from any building of
        // the campus.
        QVERIFY(!store->buildingAt(hg->lon + 1, hg->lat));
        QCOMPARE(VenueStore::groundLevel(*hg)->verticalOrder, 0);
        QCOMPARE(store->campusBuildings().size(), store->index()->buildings.size());

        const auto elevations = VenuePositioningInputs::levelElevations(*store->index());
        QVERIFY(elevations.contains(kLevel));
        const auto lifts
            = waitForTask(VenuePositioningInputs::loadLiftUnits(store.get(), QStringLiteral("hg")));
        QVERIFY(lifts);
        QCOMPARE(lifts->size(), hg->levels.size()); // one lift unit per level
        // An unknown building gives an empty optional, which the caller can tell apart from a
        // building with an empty list.
        QVERIFY(!waitForTask(VenuePositioningInputs::loadLiftUnits(store.get(), QStringLiteral("XX"))));

        store->setFootprintsFile(campusDir() + QStringLiteral("/venue/qhv-footprints.json"));
        QSignalSpy footprintsSpy(store.get(), &VenueStore::footprintsChanged);
        waitForTask(store->loadFootprints());
        waitForTask(store->loadFootprints());
        // The second call finds the footprints loaded and emits nothing, so views are not rebuilt
        // without need.
        QCOMPARE(footprintsSpy.count(), 1);
        QVERIFY(store->footprints().contains(QStringLiteral("HG")));
        QCOMPARE(store->footprintNames().value(QStringLiteral("HG")), hg->name);
    }
};

QTEST_MAIN(TestVenueStore)
#include "tst_venuestore.moc"
