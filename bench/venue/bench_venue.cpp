// SPDX-License-Identifier: MIT
// Venue loading benchmarks:
//  - BM_ParseFloorGeoJSON: a 5 MB floor file (rooms with holes, multipolygons, points) through
//    the GeoJSON reader. Target: at most 100 ms.
//  - BM_ColdVenueLoadFromCache: a new venue store loading the sample campus with every file
//    already cached (manifest from the local dev server, index, every floor plan, the walk
//    graph, the search database opened). Target: at most 200 ms.
// Serves the sample campus of the build tree (the qvn_campus_sample target), unless
// $QVN_CAMPUS_DIR or $QVN_BUILD_DIR names another.
#include "core/apiclient.h"
#include "core/appsettings.h"
#include "core/waitfortask.h"
#include "guidance/routing/navgraph.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "venue/store/navfeature.h"
#include "venue/store/venuestore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

using namespace qvn;

namespace {

QByteArray floorFile(qsizetype targetBytes)
{
    QList<QJsonObject> features;
    qsizetype size = 0;
    for (int i = 0; size < targetBytes; ++i) {
        const double x = 7.44 + (i % 200) * 1e-4, y = 46.95 + (i / 200) * 1e-4;
        const NavRing outer { { x, y }, { x + 9e-5, y }, { x + 9e-5, y + 9e-5 }, { x, y + 9e-5 }, { x, y } };
        const NavRing hole { { x + 3e-5, y + 3e-5 }, { x + 3e-5, y + 4e-5 }, { x + 4e-5, y + 4e-5 },
            { x + 3e-5, y + 3e-5 } };
        QJsonObject properties { { QStringLiteral("id"), QStringLiteral("QHV.BM.E.%1").arg(i) },
            { QStringLiteral("type_key"), QStringLiteral("lecture") },
            { QStringLiteral("name"), QStringLiteral("Room %1").arg(i) },
            { QStringLiteral("code"), QStringLiteral("BM E.%1").arg(i) }, { QStringLiteral("seats"), 40 },
            { QStringLiteral("area_m2"), 72.5 } };
        QJsonObject feature;
        if (i % 10 == 0)
            feature = geoJSONPointFeature({ x, y }, properties);
        else if (i % 7 == 0)
            feature = geoJSONPolygonFeature({ NavPolygon { outer }, NavPolygon { outer } }, properties);
        else
            feature = geoJSONPolygonFeature({ NavPolygon { outer, hole } }, properties);
        features.append(feature);
        size += 410; // about one feature's text
    }
    return geoJSONFeatureCollectionData(features);
}

void BM_ParseFloorGeoJSON(benchmark::State &state)
{
    const QByteArray bytes = floorFile(5 * 1024 * 1024);
    qsizetype count = 0;
    for (auto _ : state) {
        const auto features = NavFeature::parseCollection(bytes);
        count = features.size();
        benchmark::DoNotOptimize(features.data());
    }
    state.counters["MB"] = double(bytes.size()) / (1024 * 1024);
    state.counters["features"] = double(count);
}
BENCHMARK(BM_ParseFloorGeoJSON)->Unit(benchmark::kMillisecond)->Iterations(10);

QCoro::Task<bool> loadEverything(VenueStore *store)
{
    co_await store->load();
    if (!store->index())
        co_return false;
    for (const auto &building : store->index()->buildings) {
        for (const auto &level : building.levels) {
            if ((co_await store->features(level.id)).isEmpty())
                co_return false;
        }
    }
    if (!(co_await store->loadGraph()))
        co_return false;
    co_await store->openSearch();
    co_return store->searchReady();
}

void BM_ColdVenueLoadFromCache(benchmark::State &state)
{
    dev::DevServerThread server;
    QTemporaryDir dir;
    AppConfig config;
    config.baseURL = server.baseURL();
    APIClient api(config);
    api.setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
    AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    {
        VenueStore warm(api, settings);
        warm.setCacheDirectory(cache);
        if (!waitForTask(loadEverything(&warm))) {
            state.SkipWithError(
                "the sample campus does not load ($QVN_CAMPUS_DIR, else $QVN_BUILD_DIR/campus)");
            return;
        }
    }
    for (auto _ : state) {
        VenueStore store(api, settings);
        store.setCacheDirectory(cache);
        if (!waitForTask(loadEverything(&store)))
            state.SkipWithError("cold load failed");
    }
}
BENCHMARK(BM_ColdVenueLoadFromCache)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // The dev server reads its campus folder from the environment, as under ctest.
    if (!qEnvironmentVariableIsSet("QVN_CAMPUS_DIR") && !qEnvironmentVariableIsSet("QVN_BUILD_DIR"))
        qputenv("QVN_CAMPUS_DIR", QVN_SAMPLE_CAMPUS_DIR);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
