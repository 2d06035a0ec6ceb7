// SPDX-License-Identifier: MIT
#include "navigate/navstudy.h"

#include "map/mapscene.h"
#include "navigate/navigatemodel.h"
#include "navigate/navoccupancy.h"
#include "navigate/studywindow.h"
#include "venue/store/venuestore.h"

#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Gathers the study rooms of the focused building, narrows and orders them, and moves the map to a
// chosen one. load walks the building's levels across several suspensions and hands the full list
// to the model; rebuild derives the displayed list from that stored one without fetching anything.
// focus works from a single row and selects it. Lists, mode, clock and selection all live in the
// model, so code resuming from a wait first makes sure the model still exists, and tickets tell
// whether a newer call has taken over.
bool isStudyPlace(const NavFeature &feature)
{
    return feature.kind == NavFeature::Kind::unit
        && (feature.typeKey == QLatin1String("study") || feature.typeKey == QLatin1String("library"));
}

// The model's clock counts seconds; they are rounded to whole milliseconds, so 12.3456 s becomes
// 12346 ms after the epoch, expressed in UTC.
QDateTime studyClockTime(const Clock &clock)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(clock.now() * 1000)), Qt::UTC);
}

} // namespace

// Gives none for a feature without a centre, which the sort then treats as farthest away.
std::optional<double> NavStudy::distanceTo(const NavFeature &feature, NavLonLat reference) const
{
    const auto point = feature.center();
    if (!point)
        return std::nullopt;
    return VenueStore::distanceM(point->lon, point->lat, reference.lon, reference.lat);
}

QCoro::Task<> NavStudy::load()
{
    // The coroutine can outlast the model, and this object goes with it, so m and the members may
    // be used after a wait only while self is set.
    QPointer<NavigateModel> self(&m);
    // Taken before the first wait, so overlapping loads rank by when they started, not by when
    // their data arrived.
    const LatestOnly::Ticket ticket = m_latest.take();
    // With rooms already listed the loading state stays off, and the old list remains during the
    // refresh.
    m.setStudyLoading(m.allStudyRooms().isEmpty());
    const QString building = m.focusedBuilding();
    // Occupancy is awaited before the rooms are built because each room copies its record from the
    // model below.
    co_await m.loadOccupancy(building);
    if (!self)
        co_return;
    m.subscribeOccupancy(building);

    QList<NavStudyRoom> rooms;
    const auto entry = m.venue().building(building);
    const QList<VenueIndex::Level> levels = entry ? entry->levels : QList<VenueIndex::Level> {};
    for (const VenueIndex::Level &level : levels) {
        QString levelId = level.id;
        const QList<NavFeature> features = co_await m.venue().features(levelId);
        if (!self)
            co_return;
        for (const NavFeature &feature : features) {
            if (!isStudyPlace(feature))
                continue;
            NavStudyRoom room;
            room.feature = feature;
            room.levelId = levelId;
            room.building = building;
            room.occupancy = m.occupancyForFeature(feature);
            if (room.occupancy) {
                room.band = room.occupancy->band;
                room.freeUntil = room.occupancy->freeUntil;
            }
            room.distanceM = distanceTo(feature, m.referencePoint());
            rooms.append(room);
        }
    }
    // A superseded load also leaves the loading flag alone, since the newer load is the one that
    // clears it.
    if (!m_latest.isLatest(ticket))
        co_return; // a newer build decides
    // The mode can change during the waits; the rooms are then dropped, but loading still ends.
    if (m.mode() == NavMode::study) {
        m.setAllStudyRooms(rooms);
        m.refreshUnitShapes();
        m.refreshMarkers();
    }
    m.setStudyLoading(false);
}

void NavStudy::rebuild()
{
    // One instant serves the whole pass and is stored with the list, so every row is filtered
    // against the same time.
    const QDateTime asOf = studyClockTime(m.clock());
    m.setStudyListAsOf(asOf);
    const int hours = m.studyFreeForHours();
    QList<NavStudyRoom> kept;
    for (const NavStudyRoom &room : std::as_const(m.allStudyRooms())) {
        if (hours > 0) {
            const auto window = studyFreeWindow(room.occupancy, asOf);
            // A window without a minute count passes any minimum, while a missing window fails it.
            // With hours = 2, 119 minutes is dropped and 120 is kept.
            if (!window || (window->minutes && *window->minutes < hours * 60))
                continue;
        }
        kept.append(room);
    }
    const StudySort sort = m.studySort();
    // Stable, so rooms that tie in every key keep the order in which load found them, level by
    // level.
    std::stable_sort(kept.begin(), kept.end(),
        [sort](const NavStudyRoom &a, const NavStudyRoom &b) { return studyBeforeOrder(a, b, sort); });
    m.setStudyRooms(kept);
}

QCoro::Task<> NavStudy::focus(NavStudyRoom room)
{
    QPointer<NavigateModel> self(&m);
    // This ticket belongs to the model and not to m_latest, so reloading the list does not cancel
    // a focus.
    const LatestOnly::Ticket ticket = m.focusTicket().take();
    if (m.levelId() != room.levelId) {
        QString levelId = room.levelId;
        co_await m.selectLevel(levelId);
        // A newer pick, tap or mode change owns camera and selection now.
        if (!self || !m.focusTicket().isLatest(ticket))
            co_return;
    }
    // A room without a centre leaves the camera where it is but is still selected below.
    if (const auto point = room.feature.center()) {
        m.scene().stopFollowing();
        NavCameraCommand camera;
        // A fresh id makes each command distinct, even when the same room is focused twice.
        camera.id = QUuid::createUuid();
        camera.center = *point;
        camera.zoom = kFocusZoom;
        camera.animated = true;
        m.scene().setCamera(camera);
    }
    m.setSelectedUnitId(room.feature.id);
    m.refreshUnitShapes();
    m.setSelection(NavSelection::unit(room.feature, room.levelId, room.building));
}

} // namespace qvn
