// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/positionsnapshot.h"
#include "hunt/engine/beaconhuntrecords.h"

#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// One beacon's marker on the hunt map, placed in metres from the map's centre.
struct HuntMapMarker
{
    QString key;
    double eastM = 0;
    double northM = 0;
    QString tint; ///< `AppPalette` colour name of its status
    bool selected = false;
    double opacity = 1; ///< 0.45 on another floor
    double circleM = 0; ///< the hint circle's radius; 0: none (only the selected one has one)
};

/// What the hunt map draws and where its camera looks: the user ("You", only with a
/// position), one marker per item with a hint, and the ground the automatic camera frames
/// (every point and the selected circle, with a margin, at least `kMinSpanM` across).
struct HuntMapContent
{
    static constexpr double kMinSpanM = 60;
    static constexpr double kEmptySpanM = 200;

    double centreLat = 0;
    double centreLon = 0;
    std::optional<std::pair<double, double>> you; ///< east, north metres
    QList<HuntMapMarker> markers;
    double spanEastM = kEmptySpanM;
    double spanNorthM = kEmptySpanM;
};

/// The map's content. Without any point the camera looks at (`fallbackLat`, `fallbackLon`).
/// Coordinates that are not finite are left out. Pure; any thread.
[[nodiscard]] HuntMapContent huntMapContent(const std::optional<PositionSnapshot> &position,
    const QList<BeaconHuntItemDTO> &items, const std::optional<QString> &selectedKey, double fallbackLat,
    double fallbackLon);

/// Metres east and north of (`fromLat`, `fromLon`) to (`lat`, `lon`) on a flat earth.
[[nodiscard]] std::pair<double, double> huntOffsetM(double fromLat, double fromLon, double lat, double lon);
/// The point `eastM`, `northM` metres from (`fromLat`, `fromLon`): latitude, longitude.
[[nodiscard]] std::pair<double, double> huntPointAt(
    double fromLat, double fromLon, double eastM, double northM);

} // namespace qvn
