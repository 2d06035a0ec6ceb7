// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/localizerbundle.h"
#include "tools/campusgen/scenariosimulator.h"
#include "tools/fusionreplay/fusionreplay.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace qvn {

/// How far the positioning is off, per scenario over several seeds: simulates each scenario
/// with each seed, replays it through the fusion engine (FusionReplay) and, for comparison,
/// through the fingerprint localizer alone (a bare PositioningEngine over the same beacon
/// windows), and gathers per output stream:
///  - the median and 90th percentile (nearest rank) of the horizontal error in metres, over
///    every window after the first `skipS` seconds that shows a position (outdoor windows
///    included; the localizer alone keeps guessing a point in the building there);
///  - floor right: share of indoor windows (after `skipS`) showing the true level;
///  - jumps: consecutive shown positions (one per beacon window, after `skipS`) more than 5 m
///    apart;
///  - for the fused output only, the seconds from an exit (truth turns "OUT") until the output
///    says outdoor, and from an entrance until it says indoor; an exit or entrance the output
///    never follows before the truth changes again counts as missed.
/// Pooled figures take every window of every scenario together. Deterministic;
/// single-threaded; the model and bundle must outlive the call.
class AccuracyTable
{
public:
    struct Figures
    {
        double medianM = 0;
        double p90M = 0;
        double floorRight = 0; ///< 0…1; NaN without indoor windows
        int jumps = 0;
        int windows = 0; ///< windows measured
    };
    struct Row
    {
        QString scenario;
        int traces = 0; ///< seeds that gave a trace
        Figures fused;
        Figures localizer;
        std::vector<double> exitS; ///< per exit followed
        std::vector<double> entryS; ///< per entrance followed
        int exitsMissed = 0;
        int entriesMissed = 0;
    };
    struct Table
    {
        QList<Row> rows;
        Row pooled;
        QList<quint64> seeds;
        QString building;
        QStringList overrides; ///< changed tuning values, NAME=VALUE; empty for the defaults
    };

    /// Raw material of one row, before the figures are drawn from it.
    struct Samples
    {
        std::vector<double> fusedErrors, localizerErrors;
        int fusedIndoor = 0, fusedFloorRight = 0, localizerIndoor = 0, localizerFloorRight = 0;
        int fusedJumps = 0, localizerJumps = 0;
        std::vector<double> exitS, entryS;
        int exitsMissed = 0, entriesMissed = 0;
        int traces = 0;

        void add(const Samples &other);
        [[nodiscard]] Row row(const QString &scenario) const;
    };

    static constexpr double kJumpM = 5;

    /// Adds one replayed trace to `samples`: the fused result and the localizer alone over
    /// the same trace.
    static void measure(const LocalizerBundle::Ptr &bundle, const campus::ScenarioTrace &trace,
        const FusionReplay::Result &fused, double skipS, Samples &samples);
    /// Every scenario of `scenarios` (ScenarioSimulator names) over `seeds` in `building`, the
    /// engine running with `overrides`.
    [[nodiscard]] static Table run(const campus::CampusModel &model, const LocalizerBundle::Ptr &bundle,
        const QString &building, const QStringList &scenarios, const QList<quint64> &seeds, double skipS = 10,
        const FusionOptionOverrides &overrides = {});
    /// The table as fixed-width text, one line per scenario and a pooled line.
    [[nodiscard]] static QByteArray format(const Table &table);
};

} // namespace qvn
