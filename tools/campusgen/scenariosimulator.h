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
/// inside). The scenarios:
///  - "corridor-walk": along the ground-floor corridor and half way back;
///  - "stair-climb": along the corridor, one storey up the west stairs, on along the corridor;
///  - "lift-ride": along the corridor into the lift, two storeys up, out and along the corridor;
///  - "outdoor-and-back": out of the west entrance, 45 m away, and back in;
///  - "moved-beacon": a corridor walk where one corridor beacon hangs 40 m from its surveyed place.
/// Deterministic for a given model, building, scenario and seed. The model must outlive it.
class ScenarioSimulator
{
public:
    explicit ScenarioSimulator(const CampusModel &model);

    [[nodiscard]] static QStringList scenarioNames();
    /// Nothing when the building lacks what the scenario needs (corridor, stairs, lift,
    /// entrance, a level above the ground floor).
    [[nodiscard]] std::optional<ScenarioTrace> simulate(
        const QString &scenario, const QString &building, quint64 seed, double t0) const;

private:
    const CampusModel &m_model;
};

} // namespace qvn::campus
