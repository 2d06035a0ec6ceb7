// SPDX-License-Identifier: MIT
// traces/hunt-<building>.ndjson: a beacon hunt on foot, replayed by `qvn-hunt` and the hunt's
// tests. The scenario simulator's "hunt-walk" in HG (the first positioning building when the
// campus has no HG): from the ground-floor corridor's west end a wrong turn, then along the
// corridor to a beacon the hunt's server has not placed, and 10 s standing under it. Format
// of scenariotrace.h (beacon windows, motion, barometer, compass, GPS) plus what the hunt
// reads besides:
//   header "target": {"key", "lon", "lat", "levelId", "z"}: the beacon the walk heads for and
//     its true place (metres above the floor in "z");
//   "pedometer": {"type":"pedometer","t":…,"steps":…,"distanceM":…} once a second before each
//     beacon window, the steps counted since the start (1.8 a second while walking, 0.7 m each).
#include "tools/campusgen/beaconsignalmodel.h"
#include "tools/campusgen/campuswriter.h"
#include "tools/campusgen/scenariosimulator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

using namespace qvn::campus;

constexpr double kHuntWalkStart = 1767283200; // 2026-01-01 16:00 UTC
constexpr double kStepsPerSecond = 1.8;
constexpr double kStepLengthM = 0.7;

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool writeHuntWalk(const CampusModel &model, const QString &outDir, QString *error)
{
    const QStringList codes = BeaconSignalModel::positioningBuildings(model);
    if (codes.isEmpty())
        return true;
    const QString building = codes.contains(QStringLiteral("HG")) ? QStringLiteral("HG") : codes.first();
    const ScenarioSimulator simulator(model);
    const std::optional<CampusBeacon> target = simulator.huntTarget(building);
    const auto trace
        = simulator.simulate(QStringLiteral("hunt-walk"), building, model.info().seed, kHuntWalkStart);
    if (!target || !trace)
        return true;

    QList<QByteArray> lines = trace->toNdjson().split('\n');
    QJsonObject header = QJsonDocument::fromJson(lines.value(0)).object();
    header.insert(QStringLiteral("target"),
        QJsonObject { { QStringLiteral("key"), target->key() }, { QStringLiteral("lon"), target->pos.lon },
            { QStringLiteral("lat"), target->pos.lat }, { QStringLiteral("levelId"), target->levelId },
            { QStringLiteral("z"), target->mountHeightM } });
    QByteArray out = compact(header) + '\n';
    double steps = 0;
    qsizetype window = 0;
    for (qsizetype k = 1; k < lines.size(); ++k) {
        if (lines[k].isEmpty())
            continue;
        if (lines[k].contains("\"type\":\"beacons\"") && window < trace->activities.size()) {
            const QString activity = trace->activities[window];
            if (activity == QLatin1String("walk") || activity == QLatin1String("stairs"))
                steps += kStepsPerSecond;
            const qint64 counted = qint64(steps);
            out += compact({ { QStringLiteral("type"), QStringLiteral("pedometer") },
                       { QStringLiteral("t"), trace->beacons.windows[window].t },
                       { QStringLiteral("steps"), counted },
                       { QStringLiteral("distanceM"), std::round(counted * kStepLengthM * 10) / 10 } })
                + '\n';
            ++window;
        }
        out += lines[k] + '\n';
    }
    return writeCampusFile(outDir, QStringLiteral("traces/hunt-%1.ndjson").arg(building), out, error);
}

} // namespace

QVN_CAMPUS_WRITER("huntwalk", writeHuntWalk)
