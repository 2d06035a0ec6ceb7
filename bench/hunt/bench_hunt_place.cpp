// SPDX-License-Identifier: MIT
// The camera placement's questions. Budgets: the door of a plate and the ten doors near a
// position on a floor of 3,000 features (1,500 rooms, each with its door) ≤ 5 ms each; the
// hit under the crosshair from a 256 × 192 depth map ≤ 0.2 ms.
#include "hunt/beacondoorfinder.h"
#include "hunt/beaconplacemodel.h"
#include "platform/ar/unsupportedarsession.h"

#include <QJsonObject>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

const LocalFrame kFrame = LocalFrame::campusDefault();

NavLonLat at(double x, double y)
{
    const auto [lon, lat] = kFrame.toLonLat(x, y);
    return { lon, lat };
}

// 50 × 30 rooms of 4 × 5 m on a 5 × 6 m grid, a door on each south wall.
QList<NavFeature> bigFloor()
{
    QList<QJsonObject> features;
    for (int i = 0; i < 1500; ++i) {
        const double x = (i % 50) * 5.0, y = (i / 50) * 6.0;
        const QString code = QStringLiteral("HG E %1").arg(i);
        const NavRing ring { at(x, y), at(x + 4, y), at(x + 4, y + 5), at(x, y + 5), at(x, y) };
        features.append(geoJSONPolygonFeature(
            { NavPolygon { ring } }, { { "id", code }, { "code", code }, { "type_key", "office" } }));
    }
    for (int i = 0; i < 1500; ++i) {
        const double x = (i % 50) * 5.0 + 2, y = (i / 50) * 6.0;
        features.append(geoJSONLineFeature({ at(x - 0.45, y), at(x + 0.45, y) }, { { "kind", "door" } }));
    }
    return NavFeature::parseCollection(geoJSONFeatureCollectionData(features));
}

BeaconDoorFinder &finder()
{
    static BeaconDoorFinder f({});
    if (f.features().isEmpty())
        f.setFeatures(QStringLiteral("QHV.HG.E"), bigFloor());
    return f;
}

void BM_DoorOfAPlate(benchmark::State &state)
{
    BeaconDoorFinder &f = finder();
    const NavLonLat near = at(120, 80);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.target(QStringLiteral("HG E 777 (Lab)"), near));
}
BENCHMARK(BM_DoorOfAPlate)->Unit(benchmark::kMillisecond);

void BM_NearbyDoors(benchmark::State &state)
{
    BeaconDoorFinder &f = finder();
    const NavLonLat near = at(120, 80);
    for (auto _ : state) {
        const QList<BeaconDoorTarget> doors = f.nearbyDoors(near.lon, near.lat, 30, 10);
        if (doors.size() != 10)
            state.SkipWithError("expected ten doors");
        benchmark::DoNotOptimize(doors);
    }
}
BENCHMARK(BM_NearbyDoors)->Unit(benchmark::kMillisecond);

void BM_ProbeDepth(benchmark::State &state)
{
    ArFrame frame;
    frame.imageSize = QSize(1920, 1440);
    frame.intrinsics = { 1536, 1536, 960, 720 };
    frame.transform[13] = 1.35f;
    auto depth = std::make_shared<ArSceneDepth>();
    depth->size = QSize(256, 192);
    depth->depth.assign(256 * 192, 1.8f);
    depth->confidence.assign(depth->depth.size(), 2);
    frame.depth = depth;
    UnsupportedArSession session;
    for (auto _ : state) {
        const auto hit = BeaconPlaceModel::raycastHit(session, frame);
        if (!hit)
            state.SkipWithError("no hit");
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_ProbeDepth)->Unit(benchmark::kMicrosecond);

} // namespace
