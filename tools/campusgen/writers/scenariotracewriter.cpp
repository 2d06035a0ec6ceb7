// SPDX-License-Identifier: MIT
// traces/scenario-<name>.ndjson: the motion-side scenario traces of the first positioning
// building (format in scenariotrace.h): corridor walk, stair climb, lift ride, a walk out of
// the building and back in, and a walk past a beacon that was moved after the survey.
#include "tools/campusgen/beaconsignalmodel.h"
#include "tools/campusgen/campuswriter.h"
#include "tools/campusgen/scenariosimulator.h"

namespace {

using namespace qvn::campus;

constexpr double kScenarioTraceStart = 1767276000; // 2026-01-01 14:00 UTC

bool writeScenarioTraces(const CampusModel &model, const QString &outDir, QString *error)
{
    const QStringList codes = BeaconSignalModel::positioningBuildings(model);
    if (codes.isEmpty())
        return true;
    const ScenarioSimulator simulator(model);
    const QStringList names = ScenarioSimulator::scenarioNames();
    for (qsizetype k = 0; k < names.size(); ++k) {
        const auto trace = simulator.simulate(
            names[k], codes.first(), model.info().seed + quint64(k), kScenarioTraceStart + 600.0 * double(k));
        if (!trace)
            continue;
        if (!writeCampusFile(
                outDir, QStringLiteral("traces/scenario-%1.ndjson").arg(names[k]), trace->toNdjson(), error))
            return false;
    }
    return true;
}

} // namespace

QVN_CAMPUS_WRITER("scenariotraces", writeScenarioTraces)
