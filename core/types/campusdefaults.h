// SPDX-License-Identifier: MIT
#pragma once

#include <QLatin1StringView>

namespace qvn {

/// Deployment values of the one campus this build serves. They are configuration, not
/// data: bundles carry their own origin and building code and only fall back to these, and
/// `AppConfig` falls back to them when "QVNDefaultBuilding" or "QVNCampusCentre" is absent
/// or unusable (the building code, and the origin as the campus centre).
struct CampusDefaults
{
    /// Building code a localizer bundle takes when its meta.json names none.
    static constexpr QLatin1StringView buildingCode { "main" };
    /// Origin of the campus local frame (degrees, WGS 84): the campus reference point in
    /// which contribution, placement and AR coordinates are given.
    /// The sample campus (tools/campusgen) is generated about this same point, so the app's
    /// fallback centre, the local frame and the generated data never drift apart.
    static constexpr double originLon = 7.4386;
    static constexpr double originLat = 46.9511;
};

/// The proximity UUID every campus beacon shares (upper-case 8-4-4-4-12 form).
inline constexpr QLatin1StringView qhvBeaconUUIDString { "19370641-142B-227B-ABAE-645ADA3EAC52" };

} // namespace qvn
