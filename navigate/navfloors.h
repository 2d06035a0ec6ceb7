// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "map/navbuildingshape.h"
#include "map/navunitshape.h"
#include "venue/store/navfeature.h"
#include "venue/store/venueindex.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>

namespace qvn {

class NavigateModel;
class ThemeStore;

/// Which building and floor the navigate map shows, and what it draws of them: building
/// shapes, the room shapes of the shown floor over the faded rooms of the floors next to it,
/// the 3-D floor stack and the buildings mode; follows map movements (indoor zoom with
/// hysteresis 17.4 on / 17.1 off, the building under the centre at zoom 17 or more, at most
/// once per 0.8 s, the floor stack off below 15.5); applies the look and the hidden theme's
/// phrases. Part of `NavigateModel`, which owns it; main thread.
///
/// Guards: `selectLevel` stores features only while its level is still requested, faded
/// floors only for the key they were made for, the floor stack only while it is on for the
/// same building. The building outline of the stack is computed on a worker thread.
class NavFloors
{
public:
    explicit NavFloors(NavigateModel &model)
        : m(model)
    {
    }

    QCoro::Task<> selectLevel(QString levelId);
    QCoro::Task<> switchBuilding(QString code, std::optional<QString> preferredLevel);
    void handleRegionChange(NavLonLat center, double zoom, double pitch);
    void updateIndoorZoom(double zoom);

    void refreshBuildingShapes();
    [[nodiscard]] NavBuildingShape buildingShape(const VenueIndex::Building &building) const;
    void refreshUnitShapes();

    void refreshFadedFloors();
    /// The next level down, then the next level up, of the focused building (by vertical
    /// order, highest first, stable); empty for an unknown level or building.
    [[nodiscard]] QStringList adjacentLevelIds(const QString &levelId) const;
    /// `focusedBuilding#levelId#dark#marauder`.
    [[nodiscard]] QString fadedFloorKey() const;

    [[nodiscard]] bool canShowFloorStack() const;
    void setFloorStack(bool on, bool haptic);
    QCoro::Task<> refreshFloorStack();
    /// The outline ring of a building for the floor stack: cached, else the largest shipped
    /// footprint's outer ring, else the hull of a floor's rooms, else its bounding box.
    QCoro::Task<NavRing> buildingFootprint(VenueIndex::Building building);
    void syncBuildingsMode();

    void applyTheme(bool dark, bool marauder);
    bool checkThemePhrase(const QString &text, ThemeStore &theme);

    /// The two confirmation notices of the hidden theme switch.
    static const QString kThemeOnToast;
    static const QString kThemeOffToast;

    [[nodiscard]] bool dark() const { return m_dark; }
    [[nodiscard]] double lastRegionBuildingCheck() const { return m_lastRegionBuildingCheck; }
    [[nodiscard]] const QHash<QString, NavRing> &footprints() const { return m_footprints; }
    [[nodiscard]] const QList<NavUnitShape> &fadedFloorShapes() const { return m_fadedFloorShapes; }
    /// The key of the faded floors now drawn (`fadedFloorKey` is the one wanted).
    [[nodiscard]] const QString &shownFadedFloorKey() const { return m_fadedFloorKey; }

private:
    QCoro::Task<> loadFadedFloors(QStringList levelIds, QString key, bool dark);
    void clearFloorStack();

    NavigateModel &m;
    double m_lastRegionBuildingCheck = -std::numeric_limits<double>::infinity();
    QHash<QString, NavRing> m_footprints;
    QList<NavUnitShape> m_fadedFloorShapes;
    QString m_fadedFloorKey;
    bool m_dark = false; ///< the theme the scene was last drawn in
};

} // namespace qvn
