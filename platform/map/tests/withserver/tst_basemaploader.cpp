// SPDX-License-Identifier: MIT
// The base map loader against the dev server over loopback: each case from an empty cache.
#include "platform/map/basemaploader.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devvenuefiles.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace qvn;
using namespace qvn::map;

namespace {

// Drives the loader through whole downloads and checks the returned map, the cache file and the
// requests the server saw. A load takes two steps: the descriptor at /tiles/planet names the map
// file at /tiles/planet.geojson, and a test can disturb either one. Each test sets the server's
// folder and faults before it starts a load, since the answers depend on both. The last two tests
// skip the loader and read the server's raw answers.
constexpr qint64 kSmallPadded = 32'000;

QString sampleCampus()
{
    // With QVN_BUILD_DIR unset the path is relative to the working directory.
    return QDir(qEnvironmentVariable("QVN_BUILD_DIR")).filePath(QStringLiteral("campus"));
}

/// A campus folder holding the first `bytes` bytes of the sample base map.
void writeTruncatedPlanet(const QString &root, qsizetype bytes)
{
    QFile in(QDir(sampleCampus()).filePath(QStringLiteral("basemap/planet.geojson")));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QVERIFY(QDir(root).mkpath(QStringLiteral("basemap")));
    QFile out(QDir(root).filePath(QStringLiteral("basemap/planet.geojson")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    // left() returns everything when the file is shorter than `bytes`, so the sample must be
    // longer than the cut for the result to be broken.
    out.write(in.readAll().left(bytes));
}

/// A campus folder holding the sample base map followed by white space up to `bytes` bytes: still
/// a good map, and so is any cut inside the padding, so only the size or the transport can
/// refuse it.
void writePaddedPlanet(const QString &root, qint64 bytes)
{
    QFile in(QDir(sampleCampus()).filePath(QStringLiteral("basemap/planet.geojson")));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray planet = in.readAll();
    // Keeps the map below 16,000 bytes, so the cut after 16,000 of 32,000 bytes falls inside the
    // padding. It also keeps the padding length below positive.
    QVERIFY(planet.size() < kSmallPadded / 2);
    planet.append(QByteArray(qsizetype(bytes - planet.size()), ' '));
    QVERIFY(QDir(root).mkpath(QStringLiteral("basemap")));
    QFile out(QDir(root).filePath(QStringLiteral("basemap/planet.geojson")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    // A short write would leave the file under the size the cap cases count on, so the byte count
    // is checked too.
    QCOMPARE(out.write(planet), bytes);
}

// What the server has to offer in a row: `sample` serves the built campus directly, `none` leaves
// a temporary folder empty, and the others write a file into that folder. Rows carry the value as
// an int.
enum class Planet { sample, truncatedFile, none, padded, atCap, overCap };

} // namespace

class TestBaseMapLoader : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a map file with server faults and says whether a map must come out. Where the
    // file itself is good, only the fault or the size can be the reason for a refusal.
    void loads_data()
    {
        QTest::addColumn<int>("planet");
        QTest::addColumn<dev::DevFaults>("faults");
        QTest::addColumn<bool>("drawn");

        dev::DevFaults none;
        none.pathPrefix = QStringLiteral("/tiles/");
        // Limits a fault to the map file, so the descriptor still arrives and the load gets as far
        // as the download.
        const auto onFile = [] {
            dev::DevFaults f;
            f.pathPrefix = QStringLiteral("/tiles/planet.geojson");
            return f;
        };
        dev::DevFaults cut = onFile();
        cut.cutAfterBytes = kSmallPadded / 2; // the map is whole, the padding is not
        dev::DevFaults chunked = onFile();
        // A chunked answer carries no Content-Length, so its size shows only as the bytes arrive.
        chunked.chunked = true;
        // Copied from `none`, so the prefix covers the descriptor as well and the load fails at
        // its first request.
        dev::DevFaults failing = none;
        failing.errorStatus = 500;

        QTest::newRow("good") << int(Planet::sample) << none << true;
        QTest::newRow("padded") << int(Planet::padded) << none << true;
        QTest::newRow("download cut short") << int(Planet::padded) << cut << false;
        QTest::newRow("truncated file") << int(Planet::truncatedFile) << none << false;
        QTest::newRow("over the cap with Content-Length") << int(Planet::overCap) << none << false;
        QTest::newRow("over the cap, chunked") << int(Planet::overCap) << chunked << false;
        // The cap is inclusive: exactly kMaxBytes loads, one byte more does not.
        QTest::newRow("at the cap, chunked") << int(Planet::atCap) << chunked << true;
        QTest::newRow("404: no base map") << int(Planet::none) << none << false;
        QTest::newRow("500") << int(Planet::sample) << failing << false;
    }

    void loads()
    {
        QFETCH(int, planet);
        QFETCH(dev::DevFaults, faults);
        QFETCH(bool, drawn);

        dev::DevServerThread server;
        QTemporaryDir campus;
        if (planet == int(Planet::truncatedFile))
            writeTruncatedPlanet(campus.path(), 3000);
        if (planet == int(Planet::padded))
            writePaddedPlanet(campus.path(), kSmallPadded);
        if (planet == int(Planet::atCap) || planet == int(Planet::overCap))
            writePaddedPlanet(
                campus.path(), BaseMapLoader::kMaxBytes + (planet == int(Planet::overCap) ? 1 : 0));
        // A failed QVERIFY in a helper returns only from that helper, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        dev::DevVenueFiles::of(server.server())
            ->setRoot(planet == int(Planet::sample) ? sampleCampus() : campus.path());
        server.server().setFaults(faults);

        QTemporaryDir cache;
        BaseMapLoader loader(cache.path());
        const QUrl url(server.baseURL().toString() + QStringLiteral("/tiles/planet"));
        const std::optional<BaseMap> map = QCoro::waitFor(loader.load(url));
        QCOMPARE(map.has_value(), drawn);
        // Only a good map is cached.
        QCOMPARE(QFile::exists(loader.cachePath(url)), drawn);
        // Past this point the optional is dereferenced, which needs a map.
        if (!drawn)
            return;
        QCOMPARE(map->skipped, 0);
        // Reading the cache file back must give the same features as the download did.
        QCOMPARE(loader.cached(url)->features, map->features);

        // The layers and classes the map style's tile layers draw are all there.
        QSet<QString> kinds;
        // Builds keys such as "park/park named". The suffix is part of the key, so
        // "building/building" needs at least one building without a name.
        for (const BaseMapFeature &f : map->features)
            kinds.insert(
                f.layer + u'/' + f.featureClass + (f.name.isEmpty() ? QString() : QStringLiteral(" named")));
        const QStringList wanted { "landcover/grass", "landcover/wood", "landcover/farmland",
            "park/park named", "water/lake named", "waterway/stream named", "building/building",
            "transportation/secondary named", "transportation/primary named", "transportation/tertiary named",
            "transportation/minor named", "transportation/service", "transportation/path",
            "transportation/pedestrian named", "transportation/rail", "transportation_name/secondary named",
            "poi/bus named", "poi/cafe named", "poi/college named", "poi/fuel named" };
        // Only missing kinds fail; the sample may hold others besides these.
        for (const QString &kind : wanted)
            QVERIFY2(kinds.contains(kind), qPrintable(kind));
    }

    void followsNoRedirect()
    {
        // The other origin serves a good map, so following the hop would show.
        dev::DevServerThread server;
        // A second server on its own address, so its request count shows whether the redirect was
        // followed.
        dev::DevServerThread elsewhere;
        dev::DevVenueFiles::of(server.server())->setRoot(sampleCampus());
        dev::DevVenueFiles::of(elsewhere.server())->setRoot(sampleCampus());
        dev::DevFaults redirected;
        redirected.pathPrefix = QStringLiteral("/tiles/");
        redirected.redirectTo = elsewhere.baseURL().toString() + QStringLiteral("/tiles/planet");
        server.server().setFaults(redirected);
        QTemporaryDir cache;
        BaseMapLoader loader(cache.path());
        QVERIFY(!QCoro::waitFor(
            loader.load(QUrl(server.baseURL().toString() + QStringLiteral("/tiles/planet")))));
        // An empty result alone could come from another failure; the count of 0 proves the hop was
        // never made.
        QCOMPARE(elsewhere.server().requestCount(), 0);
    }

    // The first load fills the cache; the second meets a 500 and must return the same features
    // from there.
    void failureFallsBackToTheCachedMap()
    {
        dev::DevServerThread server;
        dev::DevVenueFiles::of(server.server())->setRoot(sampleCampus());
        QTemporaryDir cache;
        BaseMapLoader loader(cache.path());
        const QUrl url(server.baseURL().toString() + QStringLiteral("/tiles/planet"));
        const std::optional<BaseMap> first = QCoro::waitFor(loader.load(url));
        QVERIFY(first);

        dev::DevFaults failing;
        failing.errorStatus = 500;
        failing.pathPrefix = QStringLiteral("/tiles/");
        server.server().setFaults(failing);
        const std::optional<BaseMap> again = QCoro::waitFor(loader.load(url));
        QVERIFY(again);
        QCOMPARE(again->features, first->features);
        // Another tile service does not get this one's map.
        const QUrl other(server.baseURL().toString() + QStringLiteral("/tiles/other"));
        // The fault covers this address too, so a map could come only from the cache, which must
        // therefore tell addresses apart.
        QVERIFY(!QCoro::waitFor(loader.load(other)));
    }

    // A loader destroyed while the server holds one of its answers ends that load there and
    // then with nothing (not the cached map either): no coroutine is left waiting on a reply
    // that went with the loader.
    void destroyedMidDownloadEndsTheLoad_data()
    {
        QTest::addColumn<QString>("held");
        // The two rows stop the load in each of its two steps: waiting for the descriptor, then
        // waiting for the map file.
        QTest::newRow("descriptor") << QStringLiteral("/tiles/planet");
        QTest::newRow("file") << QStringLiteral("/tiles/planet.geojson");
    }

    void destroyedMidDownloadEndsTheLoad()
    {
        QFETCH(QString, held);
        dev::DevServerThread server;
        dev::DevVenueFiles::of(server.server())->setRoot(sampleCampus());
        QTemporaryDir cache;
        auto loader = std::make_unique<BaseMapLoader>(cache.path());
        const QUrl url(server.baseURL().toString() + QStringLiteral("/tiles/planet"));
        // Fills the cache first. With an empty cache the last check would pass even if an
        // abandoned load fell back to the cached map.
        QVERIFY(QCoro::waitFor(loader->load(url)));
        QVERIFY(loader->cached(url));

        // Must be set before the load starts, or the answer could slip through.
        server.holdAnswers(held);
        QCoro::Task<std::optional<BaseMap>> load = loader->load(url);
        // Runs the event loop until the request has reached the server and is held there;
        // destroying the loader sooner would not catch it in mid-download.
        QTRY_COMPARE_WITH_TIMEOUT(server.heldAnswers().size(), 1, 20'000);
        QCOMPARE(server.heldAnswers().front().path, held);
        loader.reset();
        // No event loop runs between the reset and this check, so the load must finish inside the
        // loader's destructor. This also keeps the waitFor below from blocking.
        QVERIFY(load.isReady());
        QVERIFY(!QCoro::waitFor(std::move(load)));
    }

    // Uses a plain network manager because the loader gives only an empty result, which would not
    // tell a 404 from other failures.
    void noBaseMapIsNotFound()
    {
        dev::DevServerThread server;
        QTemporaryDir empty;
        dev::DevVenueFiles::of(server.server())->setRoot(empty.path());
        QNetworkAccessManager network;
        for (const char *path : { "/tiles/planet", "/tiles/planet.geojson" }) {
            // Owned per pass, so each reply is deleted before the network manager declared above
            // it.
            std::unique_ptr<QNetworkReply> reply(
                network.get(QNetworkRequest(QUrl(server.baseURL().toString() + QLatin1String(path)))));
            QCoro::waitFor(qCoro(reply.get()).waitForFinished());
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        }
    }

    void descriptorDescribesTheFile()
    {
        dev::DevServerThread server;
        dev::DevVenueFiles::of(server.server())->setRoot(sampleCampus());
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(
            QNetworkRequest(QUrl(server.baseURL().toString() + QStringLiteral("/tiles/planet")))));
        QCoro::waitFor(qCoro(reply.get()).waitForFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const QJsonObject descriptor = QJsonDocument::fromJson(reply->readAll()).object();
        QCOMPARE(
            descriptor.value(QStringLiteral("geojson")).toString(), QStringLiteral("/tiles/planet.geojson"));
        QVERIFY(descriptor.value(QStringLiteral("attribution"))
                    .toString()
                    .contains(QStringLiteral("OpenStreetMap")));
        // The default of -1 makes a missing minzoom fail; plain toInt() would read it as the
        // expected 0.
        QCOMPARE(descriptor.value(QStringLiteral("minzoom")).toInt(-1), 0);
        QVERIFY(descriptor.value(QStringLiteral("maxzoom")).toInt() >= 19);
        // Bounds: west, south, east, north around the campus.
        const QJsonArray bounds = descriptor.value(QStringLiteral("bounds")).toArray();
        // Checked before the elements are read by index.
        QCOMPARE(bounds.size(), 4);
        QVERIFY(bounds[0].toDouble() < bounds[2].toDouble() && bounds[1].toDouble() < bounds[3].toDouble());
        // Rules out bounds that merely cover the whole world, whose west edge would be -180.
        QVERIFY(bounds[0].toDouble() > 5 && bounds[3].toDouble() < 48);
        QSet<QString> layers;
        for (const QJsonValue layer : descriptor.value(QStringLiteral("vector_layers")).toArray())
            layers.insert(layer[QStringLiteral("id")].toString());
        // Compared as sets: order does not matter, but an extra layer fails just as a missing one
        // does.
        QCOMPARE(layers,
            (QSet<QString> { "landcover", "park", "water", "waterway", "building", "transportation",
                "transportation_name", "poi" }));
    }
};

// Needs no display, yet still gives the event loop that the network replies and waitFor depend on.
QTEST_GUILESS_MAIN(TestBaseMapLoader)
#include "tst_basemaploader.moc"
