// SPDX-License-Identifier: MIT
// The hunt map's update: 50 markers whose selection moves to the next beacon (the old one
// shrinks, the new one grows and gets its hint circle, the others move by a metre), as after
// a tap or a new list. Budget: ≤ 2 ms per update.
#include "hunt/huntmapview.h"
#include "platform/map/mapview.h"

#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

HuntMapContent fiftyMarkers(int selected, double shiftM)
{
    HuntMapContent content;
    content.centreLat = 47.3763;
    content.centreLon = 8.5477;
    content.spanEastM = content.spanNorthM = 160;
    content.you = std::pair(0.0, 0.0);
    static const QStringList tints { "textTertiary", "amber", "accent", "success" };
    for (int i = 0; i < 50; ++i) {
        HuntMapMarker m;
        m.key = QStringLiteral("1:%1").arg(i);
        m.eastM = (i % 10) * 12 - 54 + shiftM;
        m.northM = (i / 10) * 12 - 24;
        m.tint = tints[i % tints.size()];
        m.opacity = i % 3 == 0 ? 0.45 : 1;
        m.selected = i == selected;
        m.circleM = m.selected ? 9 : 0;
        content.markers.append(m);
    }
    return content;
}

void BM_HuntMapUpdate50(benchmark::State &state)
{
    HuntMapView view;
    view.setSize({ 360, 200 });
    const std::array<HuntMapContent, 2> contents { fiftyMarkers(3, 0), fiftyMarkers(4, 1) };
    view.setContent(contents[1]); // every look drawn once, as on a screen that has been open
    std::size_t n = 0;
    for (auto _ : state)
        view.setContent(contents[n++ % 2]);
    benchmark::DoNotOptimize(view.mapView().annotationIds().size());
}
BENCHMARK(BM_HuntMapUpdate50)->Unit(benchmark::kMillisecond);

} // namespace
