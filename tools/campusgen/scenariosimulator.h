// SPDX-License-Identifier: MIT
#pragma once

#include "tools/campusgen/campusmodel.h"
#include "tools/campusgen/scenariotrace.h"

#include <optional>

namespace qvn::campus {

/// Simulates what a phone records on a scripted walk through one building: 1 Hz beacon
/// windows (from the same signal model as the localizer bundles, plus what the survey did not
/// see), 25 Hz vertical acceleration with steps at walking cadence, a barometer following the
/// floor height with drift and noise, a noisy compass, and GPS fixes (good outdoors, poor
/// inside). The classic scenarios:
///  - "corridor-walk": along the ground-floor corridor and half way back;
///  - "stair-climb": along the corridor, one storey up the west stairs, on along the corridor;
///  - "lift-ride": along the corridor into the lift, two storeys up, out and along the corridor;
///  - "outdoor-and-back": out of the west entrance, 45 m away, and back in;
///  - "moved-beacon": a corridor walk where one corridor beacon hangs 40 m from its surveyed place.
///
/// The harder scenarios walk through a world that differs more from the survey, the way a new
/// user's phone meets it:
///  - walls: on the beacon's level every wall on the straight line to it costs 4.5 dB (the
///    survey assumed one or two walls, whatever lay between);
///  - slow shadowing: per beacon an AR(1) term of 3 dB with a 5 s correlation time (people,
///    doors), on top of the survey's fixed shadowing, the unmapped 2 m-cell shadowing and the
///    4 dB fast fading of each window;
///  - the phone's gain: 4–7 dB weaker than the survey phone (drawn per seed);
///  - the body: up to 9 dB for a beacon straight behind the walker, nothing within 60° of the
///    way the body faces (kept while standing); the lift cabin shields 14 dB;
///  - barometer: a drift of up to ±0.008 m/s (per seed) with a slow random wander and 0.1 m noise;
///  - compass: 15° of bias varying along the building, and up to 40° more within a few metres
///    of a lift or stairwell (steel), decaying with a 3 m scale;
///  - GPS at 1 Hz throughout: outdoors a few metres, but within 25 m of a facade the fix leans
///    up to 9 m one way (per seed) while claiming 3–8 m; for 3 s after the door it is still
///    acquiring (10–15 m); inside it decays over seconds to 20–65 m, and stays at 12–20 m
///    within 5 m of an outer wall;
///  - in a lift the cabin gives a short push when it starts and brakes.
/// The harder walks:
///  - "hard-corridor": stand at the west end, into a room half way along, stand, out and on to
///    the east end, 28 m back; "slow-walk" (0.7 m/s, 1.4 steps/s, weak swing), "fast-walk"
///    (1.8 m/s, 2.1 steps/s) and "pocket-walk" (5 dB more loss all round, 11 dB body, weak
///    and noisy steps, the compass up to 35° off the walking direction) walk the same path;
///  - "stand-then-walk": 30 s still in the corridor, then to its east end;
///  - "hard-stairs": the stair climb;
///  - "lift-stop": into the lift, one storey up, 8 s with the doors open, one more storey, out;
///  - "exit-walk": out of the west entrance and 100 m straight away, then stand;
///  - "return-walk": from 60 m in front of the west entrance in and along the corridor;
///  - "hard-moved-beacon": the moved-beacon walk;
///  - "slow-stroll": the hard-corridor path at 0.6–0.8 m/s, 1.25–1.5 steps/s and a weak swing
///    of 0.8–1.0 m/s² (drawn per seed);
///  - "long-stand": 60 s still in the corridor, then to its east end and 15 m back;
///  - "landing-stairs": the stair climb in two flights with a turn on the landing between;
///  - "facade-exit": out of the west entrance, 20 m along the facade 3 m before its wall,
///    then 60 m away, and stand.
/// One more walk, for the beacon hunt, is named in neither list:
///  - "hunt-walk": stand at the west end of the ground-floor corridor, walk 12 m east, turn
///    back by mistake into the room nearest the start and out again, walk along the corridor
///    to the beacon of `huntTarget` and stand under it for 10 s with the phone held up at
///    1.8 m, looking for it on the wall (classic world).
/// Each window's truth names the floor the walker is at; on a ride over several storeys that
/// is the floor nearest in height, so the floors passed on the way count too.
/// Each beacon's detections and fading come from a stream of its own (the seed and the beacon's
/// major and minor), so a beacon added to the campus leaves the other beacons' readings alone.
/// Deterministic for a given model, building, scenario and seed. The model must outlive it.
class ScenarioSimulator
{
public:
    explicit ScenarioSimulator(const CampusModel &model);

    /// The classic scenarios (the sample data's traces).
    [[nodiscard]] static QStringList scenarioNames();
    /// The harder scenarios.
    [[nodiscard]] static QStringList harderScenarioNames();
    /// The beacon the walk "hunt-walk" heads for: of the ground-floor corridor's beacons that the
    /// hunt's server has neither placed nor confirmed (huntBeaconStatus), the one whose distance
    /// from the corridor's west end is nearest 30 m. Nothing when there is none.
    [[nodiscard]] std::optional<CampusBeacon> huntTarget(const QString &building) const;
    /// Nothing when the building lacks what the scenario needs (corridor, stairs, lift,
    /// entrance, a level above the ground floor).
    [[nodiscard]] std::optional<ScenarioTrace> simulate(
        const QString &scenario, const QString &building, quint64 seed, double t0) const;

private:
    const CampusModel &m_model;
};

} // namespace qvn::campus
