// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/envgateoptions.h"
#include "positioning/liftshaft.h"

#include <QString>
#include <map>
#include <utility>
#include <vector>

namespace qvn {

/// Every tuning value of the fusion engine. Metres, seconds, dBm, degrees.
/// A plain value; `FusionOptions{}` holds the defaults. The engine reads the options at each
/// use, except `envGate` and `envGateOptions`, which only count when the engine is built.
struct FusionOptions
{
    double stepLengthM = 0.7;
    /// Belief shift components (heading offset in degrees, weight); 1 − Σ weights stays put.
    std::vector<std::pair<double, double>> pdrMixture { { 0, 0.5 }, { 30, 0.15 }, { -30, 0.15 } };
    double pdrSnapRadiusM = 1.0;
    double pdrMinBelief = 1e-9;
    double maxSpeedMps = 2.5;
    double levelSwitchP = 0.7;
    int levelSwitchN = 3;
    int levelStrictN = 5;
    double levelStrictP = 0.9;
    double levelFarM = 15;
    int levelFarN = 6;
    double baroNoChangeM = 1.0;
    double baroChangeM = 2.0;
    std::map<QString, double> levelElevationM; ///< known elevation per level id, metres
    double posNoiseFactor = 0.85;
    double minSpreadM = 2.0;
    double accelNoiseWalk = 0.8;
    double accelNoiseStill = 0.02;
    double stillRFactor = 4.0;
    double gateChi2 = 18;
    double snapM = 0.6;
    double accSpreadFactor = 1.0;
    double gpsMaxAccM = 20;
    int gpsBlendMaxBeacons = 2;
    double gpsBlendMinSpreadM = 8;
    double bleStaleS = 10;
    double resetGapS = 15;
    int reacqN = 4;
    int reacqWin = 6;
    double reacqConsistM = 8;
    double catchUpMps = 6;
    double catchUpS = 8;
    double snapMaxM = 4;
    bool repOn = true;
    double repResidDb = 14;
    double repAlpha = 0.2;
    double repMin = 0.1;
    double repForgive = 0.003;
    double repNbhdM = 6;
    double repMaxAccM = 8;
    double connM = 12;
    double connMemS = 25;
    int noConnN = 10;
    double noConnP = 0.85;
    int floorRecWin = 20;
    double floorRecFrac = 0.75;
    bool baroLedOn = true;
    double baroLedWinS = 45;
    double baroLedFrac = 0.7;
    double baroLedStableS = 3;
    double baroLedStableM = 0.4;
    double baroLedFreshS = 15;
    double baroLedMinMass = 0.05;
    double baroLedMaxContraP = 0.6;
    int baroLedVetoHeard = 3;
    double baroLedBoost = 200;
    bool clampAcrossInit = true;
    double gapVelMps = 1.5;
    bool envGate = true;
    EnvGateOptions envGateOptions;
    std::vector<LiftShaft> lifts; ///< empty: no lift mode
    double liftNearM = 3;
    double liftCatchM = 15;
    double liftVertMps = 0.3;
    double liftVertS = 2.0;
    /// The barometer reports about once a second with a decimetre of noise: over 1.5 s the
    /// rate is the difference of two samples, ±0.14 m/s, so "stopped" (below liftStopMps for
    /// liftStopS) rarely held and a rider who walked out stayed in lift mode for ten seconds
    /// and more. Over 3 s four samples bring that noise under 0.05 m/s.
    double liftRateWinS = 3.0;
    double liftStopMps = 0.15;
    double liftStopS = 2.5;
    int liftWalkSteps = 3;
    double liftStepWinS = 3;
    int liftExitSteps = 4;
    double liftExitStepWinS = 5;
    double liftAwayM = 4;
    double liftAwayMaxM = 15;
    int liftAwayN = 4;
    double liftAwayConsistM = 5;
    int liftRssiWin = 10;
    double liftRssiFrac = 0.5;
    double liftRssiDropDb = 10;
    double liftRssiHoldS = 60;
    double liftAccM = 5;
    double liftIdleS = 45;
    double liftReenterS = 5;
    double liftExitCatchS = 4;
    double liftExitGraceS = 10;

    friend bool operator==(const FusionOptions &, const FusionOptions &) = default;
};

} // namespace qvn
