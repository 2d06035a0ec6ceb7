// SPDX-License-Identifier: MIT
#pragma once

#include "tools/campusgen/campusmodel.h"

#include <QHash>

namespace qvn::campus {

/// How strongly a phone hears the campus beacons: the one radio model behind both the
/// localizer bundles (the surveyed map) and the beacon traces (what a walking phone hears),
/// so that the two agree the way a good survey agrees with reality.
///
/// Mean strength (dBm) of beacon B at a phone at P (1.2 m above its floor):
///   txPower − 10·n·log10(max(d, 0.5 m)) − walls − floors − building + shadow(B, cell of P)
/// with d the 3-D distance, walls = wallLossDb when B and P are in different areas of a
/// level (twice when neither is a corridor), floors = floorLossDb per storey between them,
/// building = buildingLossDb when B hangs in another building, and a fixed log-normal
/// shadowing per beacon and 2 m cell (σ = shadowSigmaDb) that the survey sees as well.
/// A 1-s window hears the beacon with a logistic probability of its mean strength around
/// the receiver sensitivity. Pure and deterministic; the model must outlive it; any thread.
class BeaconSignalModel
{
public:
    struct Params
    {
        double pathLossExponent = 2.2;
        double wallLossDb = 5.0;
        double floorLossDb = 15.0;
        double buildingLossDb = 12.0;
        double shadowSigmaDb = 3.0;
        double shadowCellM = 2.0;
        double phoneHeightM = 1.2;
        double sensitivityDbm = -94.0; ///< strength heard in half of the windows
        double detectionSlopeDb = 2.5;
        double pMin = 0.005; ///< a beacon is never surely silent…
        double pMax = 0.97; ///< …nor surely heard
        double noiseSigmaDb = 4.0; ///< fast fading of one window's reading around the mean
        // What a walking phone meets and the survey did not see:
        double unmappedSigmaDb = 2.5; ///< shadowing that changed since the survey (2 m cells)
        double bodyLossDb = 6.0; ///< the walker's body between phone and beacon
        double deviceOffsetDb = -2.0; ///< this phone reads weaker than the survey phone
    };

    explicit BeaconSignalModel(const CampusModel &model);
    BeaconSignalModel(const CampusModel &model, Params params);

    [[nodiscard]] const Params &params() const { return m_params; }
    [[nodiscard]] const CampusModel &model() const { return m_model; }

    /// Mean strength of `beacon` at `p` (campus frame metres) on `levelId`, for a phone in
    /// the area `roomId` (empty: looked up with roomAt).
    [[nodiscard]] double meanRssi(
        const CampusBeacon &beacon, const QString &levelId, CampusXY p, const QString &roomId = {}) const;
    /// The same for a caller that has looked both levels up: `beaconLevel` is the beacon's,
    /// `phoneLevel` the phone's (the localizer bundle asks for every grid point and beacon).
    [[nodiscard]] double meanRssi(const CampusBeacon &beacon, const CampusLevel &beaconLevel,
        const CampusLevel &phoneLevel, CampusXY p, const QString &roomId = {}) const;
    /// Mean strength a walking phone really sees: meanRssi plus the unmapped shadowing, the
    /// body loss for beacons behind the walker (more than 110° off `headingDeg`, degrees
    /// clockwise from north; NaN when standing: no body loss) and the device offset.
    [[nodiscard]] double observedMeanRssi(const CampusBeacon &beacon, const QString &levelId, CampusXY p,
        const QString &roomId, double headingDeg) const;
    /// What a harder world than the survey's adds (the "harder" scenarios of the simulator).
    struct Harder
    {
        double wallLossDb = 4.5; ///< per wall crossed on the straight line to the beacon
        double bodyLossDb = 9.0; ///< body straight between phone and beacon; graded by angle
        double extraLossDb = 0; ///< a pocket or bag around the phone, all directions
        double deviceOffsetDb = -5.0; ///< this phone's gain against the survey phone
    };
    /// Mean strength in a harder world: meanRssi with the survey's wall term replaced by one
    /// loss per wall crossed (on the beacon's level; other levels keep the floor loss), the
    /// unmapped shadowing, a body loss growing from nothing at 60° off `headingDeg` to the
    /// full loss straight behind (NaN: no body loss), the extra loss and the device offset.
    [[nodiscard]] double harderMeanRssi(const CampusBeacon &beacon, const QString &levelId, CampusXY p,
        const QString &roomId, double headingDeg, const Harder &harder) const;
    /// Walls the straight line from `a` to `b` crosses on `levelId`: the area outlines it
    /// crosses, a shared wall counted once.
    [[nodiscard]] int wallsBetween(const QString &levelId, CampusXY a, CampusXY b) const;
    /// Probability that a 1-s window hears a beacon of this mean strength.
    [[nodiscard]] double detectionProbability(double meanRssi) const;
    /// Buildings that get localizer bundles and traces: all of the sample campus; at larger
    /// scales only the first three, which keeps the benchmark campus to a sane size on disk.
    [[nodiscard]] static QStringList positioningBuildings(const CampusModel &model);

    /// The area (room, corridor, shaft unit) containing `p` on `levelId`; empty when none.
    [[nodiscard]] QString roomAt(const QString &levelId, CampusXY p) const;

private:
    struct Box
    {
        QString roomId;
        bool corridor = false;
        double x0, y0, x1, y1;
    };
    [[nodiscard]] double shadow(
        const CampusBeacon &beacon, const QString &levelId, CampusXY p, quint64 salt, double sigma) const;
    [[nodiscard]] bool isCorridor(const QString &roomId) const;
    /// Walls the survey's model puts between a phone in `here` and the beacon (0, 1 or 2).
    [[nodiscard]] int surveyWalls(
        const CampusBeacon &beacon, const QString &levelId, const QString &here) const;

    const CampusModel &m_model;
    Params m_params;
    QHash<QString, QList<Box>> m_boxes; // per level id
};

} // namespace qvn::campus
