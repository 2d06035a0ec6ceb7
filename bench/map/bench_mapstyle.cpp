// SPDX-License-Identifier: MIT
// The style engine on its per-frame and per-load paths:
//  - BM_ReadStyleDocument: a document of the app's shape (30 layers, the expressions the app
//    writes) read into typed layers. Target: at most 1 ms (it runs on every theme switch).
//  - BM_PaintProperties2000: every paint property of the room layers ("units-fill",
//    "units-line", "units-3d") and their filters for 2,000 room features. Target: at most 2 ms.
//  - BM_PlaceLabels2000 / BM_PlaceLabels2000Pairwise: 2,000 name labels placed with the grid
//    index, and by testing every pair, in a dense scene (/0) and a spread one (/1). Targets: the
//    grid at most 1 ms in both scenes, and at least 10 times faster than every pair in the spread
//    scene. The speed-up grows with the number of labels shown (every pair costs about shown ×
//    candidates tests): in the dense scene a rejected label usually meets a blocking box among the
//    first few tested, so testing every pair is cheap there and both ways spend most of the pass
//    on the work they share (ordering, padded boxes, edges); the grid cannot be ten times faster
//    there, and the ratio is printed for information. The ratio target guards against a pass that
//    grows with the square of the labels, which only a scene with many labels shown can show.
// The summary lines use CPU time per iteration.
#include "platform/mapstyle/styledocument.h"
#include "platform/mapstyle/symbolplacement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

using namespace qvn::mapstyle;

namespace {

QJsonValue expr(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().first();
}

QJsonObject layer(const char *id, const char *type, const char *source, QJsonObject extra)
{
    extra.insert("id", id);
    extra.insert("type", type);
    if (source)
        extra.insert("source", source);
    return extra;
}

// A document with the layer kinds, expressions and sizes of the app's own.
QByteArray appLikeDocument()
{
    const QJsonObject empty { { "type", "geojson" },
        { "data", QJsonObject { { "type", "FeatureCollection" }, { "features", QJsonArray {} } } } };
    QJsonObject sources { { "omt",
        QJsonObject { { "type", "vector" }, { "url", "https://tiles.example/planet" } } } };
    for (const char *id : { "units", "floorstack", "floorstack-foot", "route", "route-dim", "buildings" })
        sources.insert(id, empty);
    const QJsonValue fade
        = expr(R"(["interpolate", ["linear"], ["zoom"], 14.4, 0, 15.2, 0.08, 17.1, 0.08, 17.9, 0])");
    const QJsonValue roadWidth
        = expr(R"(["interpolate", ["exponential", 1.5], ["zoom"], 13, 1, 16, 5, 19, 18])");
    const QJsonValue classes
        = expr(R"(["match", ["get", "class"], ["secondary", "tertiary", "minor", "service"], true, false])");
    QJsonArray layers {
        layer("background", "background", nullptr,
            { { "paint", QJsonObject { { "background-color", "#F8F7F7" } } } }),
        layer("landcover", "fill", "omt",
            { { "source-layer", "landcover" },
                { "filter",
                    expr(R"(["match", ["get", "class"], ["grass", "wood", "farmland"], true, false])") },
                { "paint", QJsonObject { { "fill-color", "#DDEBD5" }, { "fill-opacity", 0.7 } } } }),
        layer("buildings-fill", "fill", "buildings",
            { { "minzoom", 14.4 }, { "maxzoom", 17.9 },
                { "filter", expr(R"(["==", ["geometry-type"], "Polygon"])") },
                { "paint", QJsonObject { { "fill-color", "#0A7EA4" }, { "fill-opacity", fade } } } }),
        layer("units-fill", "fill", "units",
            { { "minzoom", 15 },
                { "paint",
                    QJsonObject { { "fill-color", expr(R"(["get", "fill"])") },
                        { "fill-opacity",
                            expr(R"(["interpolate", ["linear"], ["zoom"], 15, 0.4, 17, 1])") } } } }),
        layer("units-line", "line", "units",
            { { "minzoom", 16 },
                { "paint",
                    QJsonObject {
                        { "line-color", expr(R"(["get", "stroke"])") }, { "line-width", 0.6 } } } }),
        layer("units-3d", "fill-extrusion", "units",
            { { "minzoom", 16 }, { "layout", QJsonObject { { "visibility", "none" } } },
                { "paint",
                    QJsonObject { { "fill-extrusion-color", expr(R"(["get", "fill"])") },
                        { "fill-extrusion-height", expr(R"(["get", "h"])") },
                        { "fill-extrusion-base", expr(R"(["get", "b"])") },
                        { "fill-extrusion-opacity", 0.85 } } } }),
        layer("units-label", "symbol", "units",
            { { "minzoom", 18.5 }, { "filter", expr(R"(["has", "label"])") },
                { "layout",
                    QJsonObject { { "text-field", expr(R"(["get", "label"])") },
                        { "text-font", QJsonArray { "Noto Sans Regular" } }, { "text-size", 11 } } },
                { "paint", QJsonObject { { "text-color", "#1C1C1E" }, { "text-halo-width", 1.2 } } } }),
        layer("building-names", "symbol", "buildings",
            { { "minzoom", 14.4 }, { "maxzoom", 18.5 },
                { "filter", expr(R"(["==", ["geometry-type"], "Point"])") },
                { "layout",
                    QJsonObject {
                        { "text-field",
                            expr(
                                R"(["step", ["zoom"], ["get", "code"], 16.8, ["coalesce", ["get", "name"], ["get", "code"]]])") },
                        { "text-size", expr(R"(["interpolate", ["linear"], ["zoom"], 15, 10.5, 18.5, 15])") },
                        { "symbol-sort-key", expr(R"(["get", "sort"])") }, { "symbol-avoid-edges", true } } },
                { "paint", QJsonObject { { "text-color", "#075A75" } } } }),
    };
    // Road, rail and floor-stack layers fill the list to the app's 30.
    for (int i = 0; layers.size() < 30; ++i) {
        const bool road = i % 2 == 0;
        layers.append(layer(qPrintable(QStringLiteral("extra-%1").arg(i)), road ? "line" : "fill-extrusion",
            road ? "omt" : "floorstack",
            road ? QJsonObject { { "source-layer", "transportation" }, { "filter", classes },
                { "layout", QJsonObject { { "line-cap", "round" }, { "line-join", "round" } } },
                { "paint", QJsonObject { { "line-color", "#FFFFFF" }, { "line-width", roadWidth } } } }
                 : QJsonObject { { "filter", expr(R"(["==", ["get", "kind"], "slab"])") },
                     { "paint",
                         QJsonObject { { "fill-extrusion-color", expr(R"(["get", "color"])") },
                             { "fill-extrusion-height", expr(R"(["get", "top"])") },
                             { "fill-extrusion-opacity", 0.6 } } } }));
    }
    const QJsonObject document { { "version", 8 }, { "name", "Quorvane light" },
        { "glyphs", "https://tiles.example/fonts/{fontstack}/{range}.pbf" }, { "sources", sources },
        { "layers", layers } };
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

std::vector<StyleFeature> rooms(int count)
{
    static const char *fills[] { "#E8F1F8", "#F4E6D4", "#E3F0E0", "#F0F0F0", "#FCE8E8" };
    std::vector<StyleFeature> features;
    for (int i = 0; i < count; ++i) {
        StyleFeature room;
        room.geometry.type = StyleGeometryType::polygon;
        room.properties.insert(
            QStringLiteral("id"), StyleValue::fromString(QStringLiteral("QHV.HG.E.%1").arg(i)));
        room.properties.insert(QStringLiteral("fill"), StyleValue::fromString(QLatin1String(fills[i % 5])));
        room.properties.insert(QStringLiteral("stroke"), StyleValue::fromString(QStringLiteral("#C7CCD1")));
        room.properties.insert(QStringLiteral("type_key"), StyleValue::fromString(QStringLiteral("lecture")));
        room.properties.insert(QStringLiteral("ghost"), StyleValue::fromBool(false));
        room.properties.insert(QStringLiteral("h"), StyleValue::fromNumber(3.0));
        room.properties.insert(QStringLiteral("b"), StyleValue::fromNumber(0));
        if (i % 3 != 0)
            room.properties.insert(
                QStringLiteral("label"), StyleValue::fromString(QStringLiteral("HG E %1").arg(i)));
        features.push_back(std::move(room));
    }
    return features;
}

void BM_ReadStyleDocument(benchmark::State &state)
{
    const QByteArray bytes = appLikeDocument();
    std::size_t layers = 0;
    for (auto _ : state) {
        const StyleDocument document = StyleDocument::read(bytes);
        layers = document.layers.size();
        if (!document.errors.empty()) {
            state.SkipWithError(qPrintable(document.errors.front().toString()));
            break;
        }
        benchmark::DoNotOptimize(document.layers.data());
    }
    state.counters["layers"] = double(layers);
    state.counters["KB"] = double(bytes.size()) / 1024;
}
BENCHMARK(BM_ReadStyleDocument)->Unit(benchmark::kMicrosecond);

void BM_PaintProperties2000(benchmark::State &state)
{
    const StyleDocument document = StyleDocument::read(appLikeDocument());
    std::vector<const StyleLayer *> unitLayers;
    for (const char *id : { "units-fill", "units-line", "units-3d" })
        unitLayers.push_back(document.layer(QString::fromLatin1(id)));
    const std::vector<StyleFeature> features = rooms(2000);
    const double zoom = 17.3;
    std::size_t evaluated = 0;
    for (auto _ : state) {
        evaluated = 0;
        for (const StyleLayer *layer : unitLayers) {
            for (const StyleFeature &feature : features) {
                if (!layer->passes(feature, zoom))
                    continue;
                for (const StyleProperty &property : layer->paint) {
                    const std::optional<StyleValue> value = property.evaluate(&feature, zoom);
                    benchmark::DoNotOptimize(value);
                    ++evaluated;
                }
            }
        }
    }
    state.counters["values"] = double(evaluated);
}
BENCHMARK(BM_PaintProperties2000)->Unit(benchmark::kMicrosecond);

// 2,000 name labels of 30–110 × 14–22 px (2 px padding, avoid-edges, sort keys by area) spread
// over a view of `view` pixels.
std::vector<SymbolCandidate> labels(int count, const QSizeF &view)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(0, view.width()), y(0, view.height()), w(30, 110), h(14, 22),
        area(100, 20000);
    std::vector<SymbolCandidate> candidates;
    for (int i = 0; i < count; ++i) {
        SymbolCandidate c;
        const double width = w(rng), height = h(rng);
        c.text = SymbolBox { QRectF(x(rng) - width / 2, y(rng) - height / 2, width, height), 2 };
        c.sortKey = -area(rng);
        c.avoidEdges = true;
        candidates.push_back(c);
    }
    return candidates;
}

// The two scenes: dense (1,600 × 1,200 px: about a quarter of the labels fit) and spread
// (4,000 × 3,000 px: about two thirds fit).
QSizeF scene(const benchmark::State &state)
{
    return state.range(0) == 0 ? QSizeF(1600, 1200) : QSizeF(4000, 3000);
}

void placeLabels(benchmark::State &state, SymbolPlacement::Index index)
{
    const QSizeF view = scene(state);
    const std::vector<SymbolCandidate> candidates = labels(2000, view);
    const SymbolPlacement::Options options { QRectF(QPointF(0, 0), view), 64, index };
    int shown = 0;
    for (auto _ : state) {
        const auto results = SymbolPlacement::place(candidates, options);
        shown = 0;
        for (const SymbolPlacementResult &r : results)
            shown += r.text ? 1 : 0;
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["shown"] = shown;
}

void BM_PlaceLabels2000(benchmark::State &state)
{
    placeLabels(state, SymbolPlacement::Index::grid);
}
BENCHMARK(BM_PlaceLabels2000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PlaceLabels2000Pairwise(benchmark::State &state)
{
    placeLabels(state, SymbolPlacement::Index::pairwise);
}
BENCHMARK(BM_PlaceLabels2000Pairwise)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Console output plus the seconds per iteration of each benchmark, for the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.benchmark_name()] = run.cpu_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    [[nodiscard]] double seconds(const std::string &name) const
    {
        const auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_seconds;
};

void summary(const char *what, double value, double limit, const char *unit, bool atMost)
{
    const bool ok = atMost ? value <= limit : value >= limit;
    std::printf("%-40s %10.3f %s (target %s %g)%s\n", what, value, unit, atMost ? "<=" : ">=", limit,
        ok ? "" : "  MISSES TARGET");
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double read = reporter.seconds("BM_ReadStyleDocument");
    const double paint = reporter.seconds("BM_PaintProperties2000");
    if (read > 0)
        summary("style document read", read * 1e3, 1, "ms", true);
    if (paint > 0)
        summary("paint properties of 2,000 features", paint * 1e3, 2, "ms", true);
    for (const char *name : { "dense", "spread" }) {
        const std::string arg = std::strcmp(name, "dense") == 0 ? "/0" : "/1";
        const double grid = reporter.seconds("BM_PlaceLabels2000" + arg);
        const double pairwise = reporter.seconds("BM_PlaceLabels2000Pairwise" + arg);
        const std::string what = std::string("2,000 labels placed, ") + name;
        if (grid > 0)
            summary(what.c_str(), grid * 1e3, 1, "ms", true);
        const std::string speedUp = std::string("grid speed-up over every pair, ") + name;
        if (grid > 0 && pairwise > 0 && arg == "/1")
            summary(speedUp.c_str(), pairwise / grid, 10, "x", false);
        else if (grid > 0 && pairwise > 0)
            std::printf("%-40s %10.3f x (information)\n", speedUp.c_str(), pairwise / grid);
    }
    benchmark::Shutdown();
    return 0;
}
