// SPDX-License-Identifier: MIT
#include "navigate/navselecting.h"

#include "core/async.h"
#include "map/mapscene.h"
#include "navigate/navfriends.h"
#include "navigate/navigatemodel.h"
#include "navigate/navreporting.h"
#include "navigate/navroutedrawing.h"
#include "venue/search/navsearchdb.h"
#include "venue/store/venuestore.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace qvn {

namespace {

// Decides what the navigate map has selected and where its camera goes, for picked hits, mode
// changes and taps on markers, rooms and buildings. focusDestination is the long path: it takes a
// focus ticket, switches level or building, and goes on to camera and selection if its ticket is
// still the latest. The tap handlers renew that ticket through supersedeFocus before they write a
// selection, so a suspended focus cannot overwrite them. resolveDestination finds coordinates for
// a destination that has none, running this function on a worker thread, without a reference
// point, for one candidate text after another.
QList<SearchHitDTO> selectOnWorker(std::shared_ptr<NavSearchDB> db, QString text, int limit)
{
    return db->search(text, std::nullopt, limit);
}

} // namespace

// The focus is superseded first, so that a focusDestination still waiting cannot restore a
// selection after it is cleared here. Shapes and markers are redrawn after the clearing to match
// it. With no mode set, the work ends there.
void NavSelecting::modeDidChange()
{
    m.supersedeFocus();
    m.setSelection(std::nullopt);
    m.refreshUnitShapes();
    m.refreshMarkers();
    if (!m.mode())
        return;
    switch (*m.mode()) {
    case NavMode::food:
        detach(m.loadCanteens(), "canteen load");
        break;
    case NavMode::study:
        detach(m.loadStudyRooms(), "study places load");
        break;
    case NavMode::friends:
        m.frameVisibleFriends();
        break;
    }
}

void NavSelecting::moveCamera(NavLonLat center, double zoom)
{
    // Following ends before the command is given, as it would otherwise compete with it for the
    // camera.
    m.scene().stopFollowing();
    NavCameraCommand camera;
    camera.id = QUuid::createUuid();
    camera.center = center;
    camera.zoom = zoom;
    camera.animated = true;
    m.scene().setCamera(camera);
}

// The hit is taken by value because the coroutine goes on after the caller's own copy may be gone.
QCoro::Task<> NavSelecting::focusDestination(SearchHitDTO hit)
{
    QPointer<NavigateModel> self(&m);
    // Taken before the first suspension, so that whatever is picked during the waits below makes
    // this ticket stale.
    const LatestOnly::Ticket ticket = m.focusTicket().take();
    // Without coordinates there is nowhere to move to, so level, building and camera stay as they
    // are.
    if (!hit.lon || !hit.lat) {
        m.setSelection(NavSelection::place(hit));
        co_return;
    }
    const NavLonLat point { *hit.lon, *hit.lat };
    // A level the venue knows decides first, for a building hit too. A hit that is neither on a
    // known level nor a building keeps the level now shown.
    if (hit.levelId && m.venue().level(*hit.levelId)) {
        QString level = *hit.levelId;
        co_await m.selectLevel(level);
    } else if (hit.type == QLatin1String("building")) {
        // The hit's own building code is preferred; otherwise the building that contains its point
        // is used. If neither exists, no switch happens.
        std::optional<QString> code = hit.building;
        if (!code) {
            if (const auto around = m.venue().buildingAt(point.lon, point.lat))
                code = around->code;
        }
        if (code) {
            QString building = *code;
            co_await m.switchBuilding(building, std::nullopt);
        }
    }
    // A newer pick, tap or mode change owns camera and selection now.
    if (!self || !m.focusTicket().isLatest(ticket))
        co_return;
    const bool room = hit.type == QLatin1String("room");
    // Asked after the level switch, so it reflects the level now shown. A room that can appear in
    // the floor stack gets no camera command here.
    const bool stack = room && m.canShowFloorStack();
    if (!stack)
        moveCamera(point, hit.type == QLatin1String("building") ? kBuildingZoom : kPlaceZoom);
    if (room) {
        // Points into the level's feature list, so it must be used up before the next co_await,
        // during which the list may change.
        const NavFeature *found = nullptr;
        for (const NavFeature &f : m.levelFeatures()) {
            if (f.id == hit.id) {
                found = &f;
                break;
            }
        }
        // An id match wins. Otherwise the hit's title is compared with the room codes: a hit
        // titled "A101" finds the feature whose code is exactly "A101", even when their ids
        // differ.
        if (!found) {
            for (const NavFeature &f : m.levelFeatures()) {
                if (f.code && *f.code == hit.title) {
                    found = &f;
                    break;
                }
            }
        }
        if (found) {
            m.setSelectedUnitId(found->id);
            m.refreshUnitShapes();
            m.setSelection(NavSelection::unit(*found, m.levelId().value_or(QString()), m.focusedBuilding()));
            if (stack)
                m.setFloorStack(true, false);
            QString building = m.focusedBuilding();
            co_await m.loadOccupancy(building);
            co_return;
        }
    }
    // Places, buildings and rooms without a matching outline on this level are selected by the hit
    // itself.
    m.setSelection(NavSelection::place(hit));
    m.refreshMarkers();
}

QCoro::Task<std::optional<SearchHitDTO>> NavSelecting::resolveDestination(Destination destination)
{
    QPointer<NavigateModel> self(&m);
    // With both coordinates known no search is needed, and the hit is built from the destination.
    // Its type matters later: "room" makes focusDestination look for an outline, "poi" does not.
    if (destination.lon && destination.lat) {
        SearchHitDTO hit;
        hit.type
            = (destination.roomId || destination.roomCode) ? QStringLiteral("room") : QStringLiteral("poi");
        hit.id = destination.id();
        hit.title = destination.title;
        hit.subtitle = destination.subtitle;
        hit.building = destination.building;
        hit.levelId = destination.levelId;
        hit.lon = destination.lon;
        hit.lat = destination.lat;
        co_return hit;
    }
    if (!m.venue().searchReady()) {
        co_await m.venue().openSearch();
        if (!self)
            co_return std::nullopt;
    }
    // Ordered from the most exact text to the loosest: room code, room id, title. With code
    // "A101", no id and title "Lab" the list is "A101", "Lab".
    QStringList candidates;
    for (const auto &text : { destination.roomCode, destination.roomId, std::optional(destination.title) }) {
        if (text && !text->isEmpty())
            candidates << *text;
    }
    // One search at a time: the next text is tried only when none of the up to five hits for the
    // current one has coordinates. A located hit for the room code therefore wins over a better
    // match for the title.
    for (const QString &candidate : candidates) {
        // The query runs on a worker; the database is shared so it outlives a store that goes.
        QFuture<QList<SearchHitDTO>> query
            = QtConcurrent::run(selectOnWorker, m.venue().searchDatabase(), candidate, kResolveLimit);
        const QList<SearchHitDTO> hits = co_await query;
        if (!self)
            co_return std::nullopt;
        for (const SearchHitDTO &hit : hits) {
            if (hit.lon && hit.lat)
                co_return hit;
        }
    }
    co_return std::nullopt;
}

void NavSelecting::handleMarkerTap(const QString &markerId)
{
    m.hapticLight();
    // Groups are tested before the prefixes. A tap on one only moves the camera; selection and
    // focus ticket stay.
    if (const QList<NavLonLat> members = m.routeDrawing().groupMembers(markerId); !members.isEmpty()) {
        // A group parts as the map zooms in on its members.
        m.scene().fitCamera(members);
        return;
    }
    if (markerId.startsWith(QLatin1String("canteen-"))) {
        // The marker may be older than the list; an id that is no longer in it selects nothing.
        for (const CanteenDTO &canteen : m.canteens()) {
            if (QStringLiteral("canteen-") + canteen.id == markerId) {
                m.supersedeFocus();
                m.setSelection(NavSelection::canteen(canteen));
                return;
            }
        }
        return;
    }
    if (markerId.startsWith(QLatin1String("friend-"))) {
        m.supersedeFocus();
        // "friend-" has 7 characters, so "friend-42" gives the user id "42".
        m.setSelection(NavSelection::friendUser(markerId.mid(7)));
        return;
    }
    if (markerId.startsWith(QLatin1String("study-"))) {
        for (const NavStudyRoom &room : m.studyRooms()) {
            if (QStringLiteral("study-") + room.feature.id == markerId) {
                m.supersedeFocus();
                detach(m.focusStudyRoom(room), "study place focus");
                return;
            }
        }
    }
}

void NavSelecting::handleUnitTap(const QString &featureId)
{
    // Room taps do nothing while a route is shown. The level test also allows *m.levelId() to be
    // read further down.
    if (m.routeSession() || !m.levelId())
        return;
    const NavFeature *found = nullptr;
    for (const NavFeature &f : m.levelFeatures()) {
        if (f.id == featureId) {
            found = &f;
            break;
        }
    }
    if (!found)
        return;
    // The feature is looked up before this, so a tap on an unknown outline neither cancels a
    // running focus nor gives haptic feedback.
    m.supersedeFocus();
    m.hapticLight();
    m.setSelectedUnitId(featureId);
    m.refreshUnitShapes();
    m.setSelection(NavSelection::unit(*found, *m.levelId(), m.focusedBuilding()));
    detach(m.loadOccupancy(m.focusedBuilding()), "occupancy load");
}

// Returns true when the tap was used, false when it is left to the caller.
bool NavSelecting::handleMapTap(NavLonLat point)
{
    if (m.reportPicking() && m.routeSession())
        return m.reportPickTap(point); // the route problem report's spot picking owns the tap
    // Buildings can be picked only from the zoomed-out map, with no route and nothing selected.
    if (m.indoorZoom() || m.routeSession() || m.selection())
        return false;
    const auto building = m.venue().buildingAt(point.lon, point.lat);
    if (!building)
        return false;
    m.supersedeFocus();
    m.hapticLight();
    // The building is dressed as a search hit so that it can be selected like any other place. For
    // code "HG" the hit's id is "building:HG" and the selection's id "place-building:HG".
    SearchHitDTO hit;
    hit.type = QStringLiteral("building");
    hit.id = QStringLiteral("building:") + building->code;
    hit.title = building->name;
    hit.subtitle = building->code;
    hit.building = building->code;
    hit.lon = building->lon;
    hit.lat = building->lat;
    m.setSelection(NavSelection::place(hit));
    m.refreshMarkers();
    return true;
}

} // namespace qvn
