// SPDX-License-Identifier: MIT
// The guide walks, read back with the fix-trace reader and held against the route their header
// asks for, planned again with the routing engine on the same campus.
#include "guidance/fixtrace.h"
#include "guidance/routing/navgraph.h"
#include "guidance/routing/routeplanner.h"
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campuswalkgraph.h"
#include "tools/campusgen/campuswriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using namespace qvn::campus;

namespace {

// Plans the route that the "onroute" header asks for and holds three recorded walks against it.
// initTestCase writes the traces, builds the walk graph from the same model and stores the planned
// route as a polyline in metres with its list of floors. The other tests share that state, so it
// has to be filled before they run; Qt Test calls initTestCase first. Each of them reads one trace
// as a Walk, takes the time spans of its phases from the header and checks the fixes by time,
// source, floor and distance from the route.
struct Walk
{
    QJsonObject header;
    QList<TraceFix> fixes;
};

/// Metres from p to the polyline through `points`.
double polylineDistance(const QList<CampusXY> &points, CampusXY p)
{
    // With fewer than two points the loop never runs and the result stays infinite, so an empty
    // route fails the distance limits instead of passing them.
    double best = std::numeric_limits<double>::infinity();
    for (qsizetype k = 0; k + 1 < points.size(); ++k) {
        const CampusXY a = points[k], b = points[k + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        // The share of the segment at which p projects onto it, held to the segment's ends. From
        // (0,0) to (10,0) with p = (13,4), 130/100 is cut to 1 and the distance is 5, measured to
        // the end point. A segment of zero length, as when two legs repeat their joint, would
        // divide by zero, so it counts as its start point.
        const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
    }
    return best;
}

/// The phase of that name in the header, or [0, 0).
std::pair<double, double> phase(const QJsonObject &header, const QString &name)
{
    for (const QJsonValue &v : header.value("phases").toArray()) {
        if (v.toObject().value("name").toString() == name)
            return { v.toObject().value("t0").toDouble(), v.toObject().value("t1").toDouble() };
    }
    return { 0, 0 };
}

// Open at both ends: a fix exactly on a phase boundary is in neither phase, and the {0, 0} of an
// unknown phase contains nothing.
bool within(double t, std::pair<double, double> span)
{
    return t > span.first && t < span.second;
}

} // namespace

class TestGuideTracesWriter : public QObject
{
    Q_OBJECT

    CampusModel m_model = CampusGenerator::generate({ .seed = 1, .scale = 1 });
    QTemporaryDir m_dir;
    QList<CampusXY> m_route; ///< the planned route as a polyline, start and destination included
    QStringList m_routeLevels; ///< the route's indoor levels in order, without repeats

    // A file that can't be opened gives an empty Walk, and a trace that doesn't parse gives one
    // without fixes. Nothing fails here; the callers' checks on sizes and phase lengths do.
    Walk read(const QString &name)
    {
        QFile file(m_dir.filePath(QStringLiteral("traces/guide-%1.ndjson").arg(name)));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        QString error;
        const auto fixes = FixTrace::parse(bytes, &error);
        return { QJsonDocument::fromJson(bytes.left(bytes.indexOf('\n'))).object(),
            fixes.value_or(QList<TraceFix> {}) };
    }

    // Uses the same frame as m_route, so the two can be compared in metres.
    CampusXY xy(const TraceFix &fix) const { return m_model.frame().toXY({ fix.lon, fix.lat }); }

private slots:
    // The header's request, planned again: a lift ride, an outdoor stretch and stairs.
    void initTestCase()
    {
        const CampusWriter *writer = CampusWriterRegistry::find(QStringLiteral("guidetraces"));
        QVERIFY(writer);
        QString error;
        QVERIFY2(writer->write(m_model, m_dir.path(), &error), qPrintable(error));
        const QJsonObject header = read("onroute").header;
        const QJsonObject from
            = header.value("route").toObject().value("from").toObject().value("point").toObject();
        const QJsonObject to = header.value("destination").toObject();
        // The query below takes its target from the destination object, so that has to be the same
        // room the route request names.
        QCOMPARE(header.value("route").toObject().value("to").toObject().value("room_id"), to.value("id"));
        QCOMPARE(header.value("route").toObject().value("vertical").toString(), QStringLiteral("lift"));
        const QByteArray json = walkGraphJson(m_model);
        const auto graph = NavGraph::fromJson(std::string_view(json.constData(), std::size_t(json.size())));
        QVERIFY(graph);
        RouteQuery query;
        query.startLon = from.value("lon").toDouble();
        query.startLat = from.value("lat").toDouble();
        query.startLevel = from.value("level_id").toString().toStdString();
        query.destinationLon = to.value("lon").toDouble();
        query.destinationLat = to.value("lat").toDouble();
        query.destinationLevel = to.value("level_id").toString().toStdString();
        query.destinationRoom = to.value("id").toString().toStdString();
        query.vertical = NavGraph::Vertical::lift;
        const auto plan = RoutePlanner::plan(*graph, query);
        QVERIFY(plan);
        QStringList kinds;
        m_route.append(m_model.frame().toXY({ query.startLon, query.startLat }));
        for (const RouteLegDTO &leg : plan->route.legs) {
            // A leg without a level counts as outdoors whatever its own kind says.
            kinds << (leg.levelId ? leg.kind : QStringLiteral("outdoors"));
            for (const QList<double> &p : leg.coords)
                m_route.append(m_model.frame().toXY({ p[0], p[1] }));
            // Outdoor legs add nothing, and a floor is added only when it differs from the last
            // one: legs on A, A, outdoors, B give A, B. onRoute collects the floors of the fixes
            // by the same rule, so the two lists can be compared directly.
            if (leg.levelId && (m_routeLevels.isEmpty() || m_routeLevels.last() != *leg.levelId))
                m_routeLevels << *leg.levelId;
        }
        m_route.append(m_model.frame().toXY({ query.destinationLon, query.destinationLat }));
        // The walks are only a useful test if the route has all three parts; a campus change that
        // drops one shows up here first.
        QVERIFY2(kinds.contains("lift") && kinds.contains("stairs") && kinds.contains("outdoors"),
            qPrintable(kinds.join(u',')));
    }

    // On the route all the way, a fix a second, floors in the route's order, each part of the
    // walk from the source that would see it.
    void onRoute()
    {
        const Walk walk = read("onroute");
        QVERIFY(walk.fixes.size() > 100);
        const auto lift = phase(walk.header, "lift");
        const auto outdoor = phase(walk.header, "outdoor");
        const auto stairs = phase(walk.header, "stairs");
        QVERIFY(lift.first < outdoor.first && outdoor.first < stairs.first);
        QStringList levels;
        for (qsizetype k = 0; k < walk.fixes.size(); ++k) {
            const TraceFix &fix = walk.fixes[k];
            QVERIFY2(polylineDistance(m_route, xy(fix)) < 1.0, qPrintable(QString::number(fix.t)));
            if (k > 0)
                QCOMPARE(fix.t - walk.fixes[k - 1].t, 1.0);
            const QString source = within(fix.t, lift) ? "ble" : within(fix.t, outdoor) ? "gps" : "fused";
            // At these three moments the source is changing over, so either one is accepted. The
            // end of the lift phase is not excepted: unless the outdoor phase starts at that
            // moment, the fix there must already be "fused".
            if (fix.t != lift.first && fix.t != outdoor.first && fix.t != outdoor.second)
                QCOMPARE(fix.source, std::optional(source));
            // Holds in both directions and for every fix, the boundary ones included: a GPS fix
            // has no floor, and a fix from another source has one.
            QCOMPARE(!fix.level, fix.source == QStringLiteral("gps"));
            if (fix.level && (levels.isEmpty() || levels.last() != *fix.level))
                levels << *fix.level;
        }
        QCOMPARE(levels, m_routeLevels);
        QCOMPARE(walk.fixes.last().level,
            std::optional(walk.header.value("destination").toObject().value("level_id").toString()));
    }

    // Half-way along the outdoor stretch the walker goes 35 m off the route and comes back.
    void detour()
    {
        const Walk walk = read("detour");
        const auto detour = phase(walk.header, "detour");
        QVERIFY(detour.second - detour.first > 50);
        double farthest = 0;
        for (const TraceFix &fix : walk.fixes) {
            const double off = polylineDistance(m_route, xy(fix));
            // The span's two end moments fall to the other branch, so the walker must be on the
            // route when the detour starts and when it ends.
            if (within(fix.t, detour)) {
                QCOMPARE(fix.source, std::optional<QString>("gps"));
                farthest = std::max(farthest, off);
            } else {
                QVERIFY2(off < 1.0, qPrintable(QString::number(fix.t)));
            }
        }
        // Distance is taken to the nearest part of the whole route, which can be less than the
        // distance walked away from the turning point.
        QVERIFY2(farthest > 30, qPrintable(QString::number(farthest)));
    }

    // One silence of 40 s on the destination's floor; a fix a second elsewhere.
    void beaconGap()
    {
        const Walk walk = read("gap");
        const auto gap = phase(walk.header, "beacon_gap");
        QCOMPARE(gap.second - gap.first, 40.0);
        int gaps = 0;
        for (qsizetype k = 1; k < walk.fixes.size(); ++k) {
            const double step = walk.fixes[k].t - walk.fixes[k - 1].t;
            if (step == 1)
                continue;
            ++gaps;
            // The silence lies between two fixes, so the step is one second longer than the gap:
            // with a gap from 200 to 240, the fixes at 199 and 240 are 41 s apart.
            QCOMPARE(step, 41.0);
            QVERIFY(walk.fixes[k - 1].t < gap.first && walk.fixes[k].t >= gap.second);
            QCOMPARE(walk.fixes[k].level, std::optional(m_routeLevels.last()));
            QCOMPARE(walk.fixes[k - 1].level, std::optional(m_routeLevels.last()));
        }
        // Any step other than exactly one second was counted, so this also shows that the rest of
        // the walk is regular.
        QCOMPARE(gaps, 1);
    }
};

QTEST_GUILESS_MAIN(TestGuideTracesWriter)
#include "tst_guidetraceswriter.moc"
