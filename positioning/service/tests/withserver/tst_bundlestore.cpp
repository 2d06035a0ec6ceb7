// SPDX-License-Identifier: MIT
#include "core/waitfortask.h"
#include "serverrig.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>

using namespace qvn;
using qvn::test::ServerRig;

namespace {

// Runs a BundleStore against a dev server on loopback and checks downloads, caching, the refusal
// of bad input and garbage collection in a temporary folder. A typical test fetches a good bundle,
// changes what the server publishes or how it answers, and asks the store again. waitForTask()
// runs each coroutine to its end and lets its BundleStoreError through; failureKind() turns that
// error into a kind to compare, or -1 if the task succeeded. Tests of failed loads also list the
// cache folder, because such a load has to leave it as it was.
BundleStoreError::Kind failureKind(QCoro::Task<QString> task, QString *text = nullptr)
{
    try {
        waitForTask(std::move(task));
    } catch (const BundleStoreError &e) {
        if (text)
            *text = e.description();
        return e.kind();
    }
    return BundleStoreError::Kind(-1);
}

/// The largest file of the sample campus's bundle of `building`, in bytes: the folder named
/// after the building, which the dev server serves.
qint64 largestServedFile(const QString &building)
{
    // QVN_CAMPUS_DIR wins if it is set; otherwise the campus is looked for under QVN_BUILD_DIR.
    const QString campus = qEnvironmentVariable(
        "QVN_CAMPUS_DIR", qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus"));
    qint64 largest = 0;
    for (const QFileInfo &file :
        QDir(campus + QStringLiteral("/localizer/") + building).entryInfoList(QDir::Files))
        largest = std::max(largest, file.size());
    // Stays 0 if the folder is missing or has no files, so a caller must check for that before
    // deriving a size from it.
    return largest;
}

QStringList bundleFolders(const QString &root)
{
    // Hidden folders are included because staging folders start with a dot, and sorting by name
    // lets two listings be compared directly.
    return QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

/// A second loopback server that records the raw head of every request and answers 404.
class RecordingServer : public QObject
{
public:
    RecordingServer()
    {
        // No port is given, so the system picks a free one, which url() then reads back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            // Counted on connecting, before any bytes arrive, so even a client that sends nothing
            // is noticed.
            ++connections;
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                heads += socket->readAll();
                // A request head can arrive in pieces; the blank line marks its end, and the
                // answer waits for it.
                if (heads.contains("\r\n\r\n"))
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            });
        });
    }
    [[nodiscard]] QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int connections = 0;
    QByteArray heads;

private:
    QTcpServer m_server;
};

} // namespace

class TestBundleStore : public QObject
{
    Q_OBJECT
private slots:
    void folderNames_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("accepted");
        // These three locations must give no name at all: used as a folder, each would mean the
        // cache root itself or its parent.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("path") << QStringLiteral("/bundles/HG/r1/") << true;
        QTest::newRow("slashes only") << QStringLiteral("//") << true; // "__-<hash>": inside the root
    }
    void folderNames()
    {
        QFETCH(QString, location);
        QFETCH(bool, accepted);
        const auto name = BundleStore::folderName(location);
        QCOMPARE(name.has_value(), accepted);
        // An accepted name must be a single path component, so the folder stays directly inside
        // the cache root. A leading dot is ruled out too, as staging folders use it.
        if (name)
            QVERIFY(BundleStore::isPlainFileName(*name) && !name->startsWith(u'.'));
        // Locations that sanitise alike still get folders of their own.
        QVERIFY(
            BundleStore::folderName(QStringLiteral("a/b")) != BundleStore::folderName(QStringLiteral("a_b")));
    }

    void urlResolution()
    {
        QNetworkAccessManager network;
        // The base ends in two slashes to show that they are not carried into the resolved
        // addresses. No request is sent, so the cache path and the empty header callback are not
        // put to use.
        BundleStore store(
            QUrl(QStringLiteral("http://127.0.0.1:9//")), QStringLiteral("/tmp/x"), &network, {});
        QCOMPARE(store.url(QStringLiteral("/api/bundles/manifest")).toString(),
            QStringLiteral("http://127.0.0.1:9/api/bundles/manifest"));
        // A location without a leading slash is also resolved from the server root, and gets the
        // missing slash.
        QCOMPARE(store.url(QStringLiteral("b/meta.json")).toString(),
            QStringLiteral("http://127.0.0.1:9/b/meta.json"));
        // A complete address is kept as it is, which is why credentials need the check of their
        // own below.
        QCOMPARE(store.url(QStringLiteral("https://cdn.example/x")).toString(),
            QStringLiteral("https://cdn.example/x"));
        QVERIFY(store.mayCarryCredentials(QUrl(QStringLiteral("http://127.0.0.1:9/x"))));
        // The same host on another port is another origin, so the port has to be part of the
        // comparison.
        QVERIFY(!store.mayCarryCredentials(QUrl(QStringLiteral("http://127.0.0.1:10/x"))));
        QVERIFY(!store.mayCarryCredentials(QUrl(QStringLiteral("https://cdn.example/x"))));
    }

    // A download lands complete in the cache; a second one costs no request.
    void downloadsOnceAndPoints()
    {
        ServerRig rig;
        BundleStore store = rig.store();
        const QString folder = waitForTask(store.localizerDirectory(QStringLiteral("HG")));
        QVERIFY(BundleStore::isComplete(folder));
        QCOMPARE(*store.cachedDirectory(QStringLiteral("HG")), folder);
        // Taken after the first load, so that the comparison below shows the second one sending
        // nothing, not even a manifest check.
        const int requests = rig.server.server().requestCount();
        const QString again = waitForTask(store.download(QStringLiteral("/bundles/HG/r1/")));
        QCOMPARE(again, folder);
        QCOMPARE(rig.server.server().requestCount(), requests);
        // Without the building in the manifest: noBundle.
        QString text;
        QCOMPARE(failureKind(store.localizerDirectory(QStringLiteral("XX")), &text),
            BundleStoreError::Kind::NoBundle);
        QCOMPARE(text, QStringLiteral("No positioning bundle for XX yet"));
    }

    // A cut file, a hostile name and a foreign host are refused; the working bundle stays.
    void badInputLeavesCacheIntact_data()
    {
        QTest::addColumn<QJsonObject>("change");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // The revision is raised together with the cut, so that the store sees a new bundle and
        // downloads it. Under the old revision it would find the bundle in its cache and never
        // meet the cut file.
        QTest::newRow("cut file") << QJsonObject { { "revision", QJsonObject { { "HG", 2 } } },
            { "truncate", "points.f32" } }
                                  << int(BundleStoreError::Kind::BadData)
                                  << QStringLiteral("localizer bundle: points.f32");
        QTest::newRow("dot dot") << QJsonObject { { "locations", QJsonObject { { "HG", ".." } } } }
                                 << int(BundleStoreError::Kind::UnsafeLocation)
                                 << QStringLiteral("Refused bundle location ..");
        QTest::newRow("empty") << QJsonObject { { "locations", QJsonObject { { "HG", "" } } } }
                               << int(BundleStoreError::Kind::UnsafeLocation)
                               << QStringLiteral("Refused bundle location ");
    }
    void badInputLeavesCacheIntact()
    {
        QFETCH(QJsonObject, change);
        QFETCH(int, kind);
        QFETCH(QString, text);
        ServerRig rig;
        BundleStore store = rig.store();
        // A good bundle has to be in place first: the point of the test is that it survives what
        // follows.
        const QString good = waitForTask(store.localizerDirectory(QStringLiteral("HG")));
        const QStringList before = bundleFolders(rig.cache.path());
        rig.publish(change);
        QString got;
        try {
            // prefetch() reports the error. localizerDirectory() would hide it by falling back to
            // the cached bundle, as the last check of this test shows.
            waitForTask(store.prefetch(QStringLiteral("HG")));
            QFAIL("prefetch accepted bad input");
        } catch (const BundleStoreError &e) {
            QCOMPARE(int(e.kind()), kind);
            got = e.description();
        }
        // Only the start is compared, because a description may go on with details after the file
        // name.
        QVERIFY2(got.startsWith(text), qPrintable(got));
        QCOMPARE(*store.cachedDirectory(QStringLiteral("HG")), good);
        QCOMPARE(bundleFolders(rig.cache.path()), before); // nothing half-written, no staging left
        // A start while the server is bad still gets the working bundle.
        QCOMPARE(waitForTask(store.localizerDirectory(QStringLiteral("HG"))), good);
    }

    // A location on another host gets no credentials: that server answers 401.
    void foreignHostGetsNoCredentials()
    {
        ServerRig rig;
        // A second server on a port of its own, hence another origin for the store.
        dev::DevServerThread foreign;
        BundleStore store = rig.store();
        const QString good = waitForTask(store.localizerDirectory(QStringLiteral("HG")));
        rig.publish({ { "locations",
            QJsonObject { { "HG", foreign.baseURL().toString() + QStringLiteral("/bundles/HG/r1/") } } } });
        QString text;
        // Asks for the foreign location directly, since localizerDirectory() would answer with the
        // cached bundle and conceal the 401.
        QCOMPARE(failureKind(
                     store.download(foreign.baseURL().toString() + QStringLiteral("/bundles/HG/r1/")), &text),
            BundleStoreError::Kind::Http);
        QVERIFY2(text.startsWith(QStringLiteral("HTTP 401 for ")), qPrintable(text));
        // The manifest now points to the foreign server, yet the working bundle is still returned.
        QCOMPARE(waitForTask(store.localizerDirectory(QStringLiteral("HG"))), good);
    }

    // A redirect to another origin is not followed: the second server never sees the request,
    // let alone its credentials, and the load ends in an error that says why.
    void redirectsAreNotFollowed_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("location");
        QTest::newRow("manifest") << QString::fromLatin1(BundleStore::kManifestPath)
                                  << QString::fromLatin1(BundleStore::kManifestPath);
        // The prefix redirects every bundle file, while the location is the file named in the
        // error: meta.json, the one whose redirect ends the load.
        QTest::newRow("bundle file") << QStringLiteral("/bundles/")
                                     << QStringLiteral("/bundles/HG/r1/meta.json");
    }
    void redirectsAreNotFollowed()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, location);
        ServerRig rig;
        RecordingServer elsewhere;
        dev::DevFaults faults;
        faults.pathPrefix = prefix;
        faults.redirectTo = elsewhere.url(QStringLiteral("/collect")).toString();
        rig.server.server().setFaults(faults);
        // Built by hand instead of with rig.store(), to send an Authorization header beside the
        // token and check that neither reaches the other server.
        BundleStore store(rig.server.baseURL(), rig.cache.path(), &rig.network, [token = rig.token] {
            return QHash<QByteArray, QByteArray> { { "Authorization", "Basic Z3c6c2VjcmV0" },
                { "X-QVN-Token", token.toUtf8() } };
        });
        QString text;
        // The kind is kept for later so that the credential check runs first: if a redirect were
        // followed, the failure message would show the headers received.
        const auto kind = failureKind(store.localizerDirectory(QStringLiteral("HG")), &text);
        // Header names are case-insensitive, so the text is lowered before the search.
        const QByteArray seen = elsewhere.heads.toLower();
        QVERIFY2(!seen.contains("authorization:") && !seen.contains("x-qvn-token:"), seen.constData());
        QCOMPARE(elsewhere.connections, 0);
        QCOMPARE(kind, BundleStoreError::Kind::Redirected);
        QCOMPARE(text, QStringLiteral("Refused the redirect of %1 (HTTP 302)").arg(location));
        QVERIFY(!store.cachedDirectory(QStringLiteral("HG")));
        QCOMPARE(bundleFolders(rig.cache.path()), QStringList {});
    }

    // An answer over the cap is stopped, declared or counted, and its download leaves nothing.
    void oversizedAnswersAreStopped_data()
    {
        QTest::addColumn<QString>("location");
        // A chunked answer carries no Content-Length, so the store cannot refuse it up front and
        // has to count the bytes as they come.
        QTest::addColumn<bool>("chunked");
        const QString manifest = QString::fromLatin1(BundleStore::kManifestPath);
        const QString file = QStringLiteral("/bundles/HG/r1/points.f32");
        QTest::newRow("manifest, with length") << manifest << false;
        QTest::newRow("manifest, chunked") << manifest << true;
        QTest::newRow("bundle file, with length") << file << false;
        QTest::newRow("bundle file, chunked") << file << true;
    }
    void oversizedAnswersAreStopped()
    {
        QFETCH(QString, location);
        QFETCH(bool, chunked);
        // A cap that the building's real files fit under (whole megabytes, as the text shows).
        constexpr qint64 kMiB = 1024 * 1024;
        const qint64 largest = largestServedFile(QStringLiteral("HG"));
        QVERIFY(largest > 0);
        // Rounds up to the next whole megabyte and is strictly above the largest file: 2.5 MiB
        // gives 3, and exactly 3 MiB gives 4. The real bundle therefore still loads under this cap
        // at the end.
        const qint64 cap = (largest / kMiB + 1) * kMiB;
        ServerRig rig;
        BundleStore store = rig.store();
        QCOMPARE(store.maxFileBytes(), 64 * kMiB);
        QVERIFY2(largest < store.maxFileBytes(), "the sample bundle no longer fits the app's own cap");
        store.setMaxFileBytes(cap);
        dev::DevFaults faults;
        // The fault applies to this path alone. In the bundle file rows the manifest still
        // arrives, so the download is under way when it is stopped.
        faults.pathPrefix = location;
        // One byte over the cap, the smallest answer that has to be refused.
        faults.fillerBytes = cap + 1;
        faults.chunked = chunked;
        rig.server.server().setFaults(faults);
        QString text;
        QCOMPARE(failureKind(store.localizerDirectory(QStringLiteral("HG")), &text),
            BundleStoreError::Kind::TooLarge);
        // The cap is a whole number of megabytes, so the division loses nothing and the text
        // matches exactly.
        QCOMPARE(text, location + QStringLiteral(" is larger than %1 MB").arg(cap / kMiB));
        QCOMPARE(bundleFolders(rig.cache.path()), QStringList {}); // no staging folder left
        // The same store loads the bundle once the answers fit again.
        rig.server.server().setFaults({});
        // Caught here so that an error shows up as a test failure with its description and does
        // not escape from the test function.
        try {
            QVERIFY(BundleStore::isComplete(waitForTask(store.localizerDirectory(QStringLiteral("HG")))));
        } catch (const BundleStoreError &e) {
            QFAIL(qPrintable(e.description()));
        }
    }

    // Garbage collection keeps every building's current bundle, staging folders and files.
    void garbageCollectionKeepsCurrentBundles()
    {
        ServerRig rig;
        BundleStore store = rig.store();
        const QString hg = waitForTask(store.localizerDirectory(QStringLiteral("HG")));
        const QString nw = waitForTask(store.localizerDirectory(QStringLiteral("NW")));
        // Looks like the staging folder of a download still running, which a collection must not
        // remove.
        QDir(rig.cache.path()).mkdir(QStringLiteral(".dl-RUNNING"));
        QDir(rig.cache.path()).mkdir(QStringLiteral("stale-folder"));
        // The call names nothing to keep, so both bundles have to survive because they are their
        // buildings' current ones.
        store.collectGarbage({});
        QVERIFY(QFileInfo::exists(hg));
        QVERIFY(QFileInfo::exists(nw));
        QVERIFY(QFileInfo::exists(rig.cache.filePath(QStringLiteral(".dl-RUNNING"))));
        // Shows that the collection did run: the checks above would also pass if nothing were
        // deleted.
        QVERIFY(!QFileInfo::exists(rig.cache.filePath(QStringLiteral("stale-folder"))));
    }

    // One building's check never hides another's update: tags are kept per building.
    void entityTagPerBuilding()
    {
        ServerRig rig;
        BundleStore store = rig.store();
        waitForTask(store.localizerDirectory(QStringLiteral("HG")));
        const QString nwOld = waitForTask(store.localizerDirectory(QStringLiteral("NW")));
        // Both buildings change in one manifest, so a check for either of them sees the update of
        // both.
        rig.publish({ { "revision", QJsonObject { { "HG", 2 }, { "NW", 2 } } } });
        QVERIFY(waitForTask(store.prefetch(QStringLiteral("HG"))).has_value());
        // The prefetch has stored the new tag for HG, so a second check for HG finds nothing
        // changed.
        QVERIFY(!waitForTask(store.manifestIfChanged(QStringLiteral("HG"))).has_value()); // 304
        // NW still has the tag of its own last check and so gets the manifest in full. With one
        // tag shared by all buildings this request would also be answered 304, and the new NW
        // bundle would be missed.
        const auto nwNew = waitForTask(store.prefetch(QStringLiteral("NW")));
        QVERIFY(nwNew.has_value());
        // A new revision gets a folder of its own and does not overwrite the old one.
        QVERIFY(*nwNew != nwOld);
    }
};

QTEST_GUILESS_MAIN(TestBundleStore)
#include "tst_bundlestore.moc"
