// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "hunt/beacondoortarget.h"
#include "positioning/localframe.h"
#include "positioning/planarpoint.h"
#include "venue/store/navfeature.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace qvn {

class VenueStore;

/// The named doors of one floor: the door of the room whose plate the camera read, and the
/// room doors near a position. Works in metres of the campus frame (`LocalFrame::campusDefault`).
///
/// A door is a line feature of kind "door"; its point is the mean of its first and last
/// vertex. It belongs to a room when it lies inside the room outline's box grown by 1 m and
/// less than 0.8 m from one of the outline's segments (the outer ring as stored). Rooms match
/// plates through `normalizedRoomKey`. Coordinates that give no finite metres (a broken file)
/// leave that door or outline out; limits are compared with a micrometre's slack for the
/// round trip through degrees.
///
/// No index is built: every question walks the features, and per room the door list.
/// Main thread. Questions read what the last completed load left; before any, nothing.
class BeaconDoorFinder : public QObject
{
    Q_OBJECT

public:
    /// Gives a level's features in file order; empty when the level is unknown or failed.
    /// `cancel` is cancelled when the finder goes: a loader ends its waits on it (and then
    /// answers anything), so no load outlives the finder waiting for an answer nobody reads.
    using Loader = std::function<QCoro::Task<QList<NavFeature>>(const QString &levelId, CancelToken cancel)>;

    /// A door line's midpoint in degrees and in campus-frame metres.
    struct DoorMid
    {
        NavLonLat lonLat;
        PlanarPoint local;
    };

    explicit BeaconDoorFinder(Loader loader, QObject *parent = nullptr);
    /// Cancels the loads still waiting: each ends at once, answering false.
    ~BeaconDoorFinder() override;
    /// The venue's floor plans: the venue index first, then the level (none without a store).
    [[nodiscard]] static Loader venueLoader(VenueStore *venue);

    /// Makes the level's features the ones asked about. Does nothing when that level is
    /// already loaded with features; a level that gave none is asked for again. Answers false
    /// when the finder went (or is going) before the level came: the caller then touches
    /// neither the finder nor what owns it.
    QCoro::Task<bool> load(QString levelId);
    /// Holds `features` as the level's (tests, and callers that have them at hand).
    void setFeatures(const QString &levelId, QList<NavFeature> features);

    /// The door of the room a plate names, nearest `near` when given.
    [[nodiscard]] std::optional<BeaconDoorTarget> target(
        const QString &room, const std::optional<NavLonLat> &near = std::nullopt) const;
    /// The door midpoints that belong to a unit, in file order.
    [[nodiscard]] QList<DoorMid> doors(const NavFeature &unit) const;
    /// Named rooms' doors within `radiusM` of a position, nearest first, one per room (its
    /// nearest door), at most `limit`. Corridors and rooms whose centre lies 15 m or more
    /// beyond the radius are skipped.
    [[nodiscard]] QList<BeaconDoorTarget> nearbyDoors(
        double lon, double lat, double radiusM, int limit) const;

    [[nodiscard]] const std::optional<QString> &levelId() const { return m_levelId; }
    [[nodiscard]] const QList<NavFeature> &features() const { return m_features; }
    [[nodiscard]] const QList<DoorMid> &doorMids() const { return m_doorMids; }
    [[nodiscard]] const LocalFrame &frame() const { return m_frame; }

    static constexpr double kDoorReachM = 0.8;
    static constexpr double kBoxMarginM = 1.0;
    static constexpr double kCentreSlackM = 15.0;

private:
    [[nodiscard]] std::optional<PlanarPoint> local(const NavLonLat &point) const;
    /// The unit's outline in metres; empty when it has none or a vertex is not finite.
    [[nodiscard]] QList<PlanarPoint> outline(const NavFeature &unit) const;

    Loader m_loader;
    LocalFrame m_frame;
    std::optional<QString> m_levelId;
    QList<NavFeature> m_features;
    QList<DoorMid> m_doorMids;
    LatestOnly m_loads;
    CancelToken m_cancel;
};

} // namespace qvn
