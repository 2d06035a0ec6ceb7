// SPDX-License-Identifier: MIT
#include "navigate/navroutedrawing.h"

#include "core/appmodel.h"
#include "core/friendlocationsource.h"
#include "core/types/friendlocation.h"
#include "map/mapscene.h"
#include "map/markerdeclutter.h"
#include "navigate/navigatemodel.h"
#include "platform/clock/clock.h"
#include "venue/store/venuestore.h"

#include <QHash>
#include <algorithm>
#include <climits>
#include <cmath>

namespace qvn {

namespace {

using routedrawing::Emphasis;

// Rebuilds what the map shows for navigation: the route lines, the highlighted stairs and lift
// units, and the markers of either browsing or a route. The refresh methods read the model afresh
// and write lines and markers to the scene with a raised revision. The ungrouped markers are kept,
// so a change of zoom only regroups them through `writeMarkers` instead of gathering them again.
// Lines and footprints both go by `routeLegEmphasis`, so a leg hidden as a line has no footprints
// either.
bool usable(double lon, double lat)
{
    return std::isfinite(lon) && std::isfinite(lat) && std::abs(lon) <= 180 && std::abs(lat) <= 90;
}

// Both halves must be present. Callers dereference the two optionals straight after this check and
// rely on it.
bool usable(const std::optional<double> &lon, const std::optional<double> &lat)
{
    return lon && lat && usable(*lon, *lat);
}

NavMarker marker(QString id, NavMarker::Kind kind, NavLonLat at, QString title)
{
    return NavMarker { std::move(id), std::move(kind), at, std::move(title) };
}

bool isVerticalKind(const QString &kind)
{
    return kind == u"stairs" || kind == u"lift";
}

} // namespace

// ---- lines -------------------------------------------------------------------------------------

void NavRouteDrawing::refreshRouteLines()
{
    // Runs without a session too, which is what clears the highlighted units once a route is gone.
    refreshRouteUnitIds();
    if (m.routeSession() && m.floorStackOn())
        m.setFloorStack(false, false);

    MapScene &scene = m.scene();
    QList<NavLine> full;
    QList<NavLine> dimmed;
    // Sorts a line into the full or the dimmed list by its leg's emphasis and drops hidden ones.
    // Both the guided and the unguided branch go through it, so they follow the same floor rules.
    auto place = [&](NavLine line, const QString &kind, const std::optional<QString> &levelId) {
        switch (routeLegEmphasis(kind, levelId)) {
        case Emphasis::full:
            full.append(std::move(line));
            break;
        case Emphasis::dimmed:
            dimmed.append(std::move(line));
            break;
        case Emphasis::hidden:
            break;
        }
    };

    // The parchment look draws the same lines under its footprints: footprints alone are too
    // sparse to read as a way, on either map.
    if (m.routeSession()) {
        // A value here implies a guide that has not ended, so `m.guide()` can be dereferenced
        // below. Once the guide has ended there is no progress, and the other branch draws the
        // whole route again.
        if (const std::optional<double> s = guideProgress()) {
            // Only the part of the route still ahead of the user.
            m.setLastDrawnS(*s);
            const GuidePath &path = m.guide()->tracker.path();
            for (const GuidePath::Slice &piece : path.slice(*s, path.length())) {
                // A slice can shrink to a single point, for instance when the user stands at the
                // very end, and one point makes no line.
                if (piece.coords.size() < 2)
                    continue;
                NavLine line;
                line.reserve(qsizetype(piece.coords.size()));
                for (const GuideCoord &c : piece.coords)
                    line.append(NavLonLat { c.lon, c.lat });
                place(std::move(line), piece.kind, piece.levelId);
            }
        } else {
            for (const RouteLegDTO &leg : m.routeSession()->route.legs) {
                // Points may have been dropped from the leg, so the length is checked on what is
                // left and not on the leg's own coordinates.
                NavLine line = routedrawing::usablePoints(leg);
                if (line.size() >= 2)
                    place(std::move(line), leg.kind, leg.levelId);
            }
        }
    }
    // Both lists are written even when empty; without a session that takes the old route off the
    // map. The revision is raised after both are in place.
    scene.setRouteLines(full);
    scene.setRouteDimmedLines(dimmed);
    scene.setRouteRevision(scene.routeRevision() + 1);
}

void NavRouteDrawing::refreshRouteUnitIds()
{
    QStringList ids;
    if (m.routeSession()) {
        QList<NavRouteDisplay::Unit> units;
        for (const NavFeature &feature : m.levelFeatures()) {
            // Only stairs and lifts are handed in. The fallback to other kinds in the unit lookup
            // can therefore turn a stairs marker into a lift unit, but not into a corridor or a
            // room.
            if (feature.kind != NavFeature::Kind::unit || !isVerticalKind(feature.typeKey))
                continue;
            NavRouteDisplay::Unit unit { feature.id, feature.typeKey, {} };
            for (const NavPolygon &polygon : feature.polygons) {
                // Only the first ring of each polygon is passed on. The lookup tests each ring on
                // its own, so a further ring would count as an area in its own right.
                if (!polygon.isEmpty())
                    unit.rings.append(polygon.first());
            }
            units.append(std::move(unit));
        }
        ids = NavRouteDisplay::unitIds(routeTransitions(), m.levelId(), units);
    }
    // The shapes are refreshed only when the ids really change, as this runs with every refresh of
    // the route lines.
    if (ids == m.routeUnitIds())
        return;
    // Stored before the shapes are refreshed, so that a refresh that reads the ids finds the new
    // ones.
    m.setRouteUnitIds(ids);
    m.refreshUnitShapes();
}

QSet<QString> NavRouteDrawing::routeLevelIds() const
{
    return m.routeSession() ? routedrawing::routeLevelIds(m.routeSession()->route.legs) : QSet<QString>();
}

Emphasis NavRouteDrawing::routeLegEmphasis(const QString &kind, const std::optional<QString> &levelId) const
{
    // The building code is looked up only where the rules reach it: another floor, a floor shown.
    const bool outdoor = NavRouteDisplay::isOutdoor(kind, levelId);
    const bool needsBuilding
        = !isVerticalKind(kind) && !outdoor && m.levelId() && levelId && *levelId != *m.levelId();
    // An empty code means that no lookup was needed: a ride, an outdoor leg, a leg on the shown
    // floor, or no floor shown at all.
    const QString building = needsBuilding ? buildingOfLevel(*levelId) : QString();
    return routedrawing::legEmphasis(kind, levelId, outdoor, m.levelId(), building, m.focusedBuilding());
}

// ---- markers -----------------------------------------------------------------------------------

void NavRouteDrawing::refreshMarkers()
{
    QList<NavMarker> markers;
    // Grouping applies to browse markers only. With a session the markers reach the scene as they
    // are, and `zoomChanged` does nothing.
    m_gathered = !m.routeSession();
    if (m_gathered)
        appendBrowseMarkers(markers);
    else
        appendRouteMarkers(markers);
    m_markers = std::move(markers);
    writeMarkers(true);
}

void NavRouteDrawing::zoomChanged()
{
    // The map reports every pan as well: a region at the zoom gathered for changes nothing.
    if (m_gathered && m.scene().visibleZoom() != m_gatheredZoom)
        writeMarkers(false);
}

// Writes the kept markers to the scene, grouped for the current zoom while browsing. With `always`
// the revision goes up even for an equal list; without it an equal list leaves the scene
// untouched.
void NavRouteDrawing::writeMarkers(bool always)
{
    MapScene &scene = m.scene();
    // A copy, because `m_markers` must stay ungrouped: grouping an already grouped list at the
    // next zoom could not bring single markers back.
    QList<NavMarker> shown = m_markers;
    // Cleared in either case, so groups from browsing do not linger once a route is shown.
    m_groups.clear();
    if (m_gathered) {
        // Remembered so that `zoomChanged` can tell a new zoom from a pan.
        m_gatheredZoom = scene.visibleZoom();
        MarkerDeclutter::Result gathered = MarkerDeclutter::declutter(m_markers, m_gatheredZoom);
        shown = std::move(gathered.markers);
        m_groups = std::move(gathered.groups);
    }
    if (!always && shown == scene.markers())
        return;
    scene.setMarkers(shown);
    scene.setMarkersRevision(scene.markersRevision() + 1);
}

void NavRouteDrawing::appendBrowseMarkers(QList<NavMarker> &markers) const
{
    if (m.mode() == NavMode::food) {
        for (const CanteenDTO &canteen : m.canteens()) {
            if (usable(canteen.lon, canteen.lat))
                markers.append(marker(QStringLiteral("canteen-") + canteen.id,
                    NavMarker::Pin { QStringLiteral("fork.knife") }, NavLonLat { *canteen.lon, *canteen.lat },
                    canteen.name));
        }
    } else if (m.mode() == NavMode::study) {
        for (const NavStudyRoom &room : m.studyRooms()) {
            const std::optional<NavLonLat> at = room.feature.center();
            if (!at || !usable(at->lon, at->lat))
                continue;
            // Any band other than these two, unknown ones included, gets the people symbol.
            const bool calm = room.band == u"empty" || room.band == u"quiet";
            const NavFeature &f = room.feature;
            markers.append(marker(QStringLiteral("study-") + f.id,
                NavMarker::Pin {
                    calm ? QStringLiteral("books.vertical.fill") : QStringLiteral("person.3.fill") },
                *at,
                f.code       ? *f.code
                    : f.name ? *f.name
                             : f.id));
        }
    } else if (m.mode() == NavMode::friends) {
        appendFriendMarkers(markers);
    }
    // Independent of the mode, and appended last: a selected place keeps its marker beside the
    // pins of food, study or friends.
    if (const SearchHitDTO *hit = m.selection() ? m.selection()->asPlace() : nullptr) {
        if (usable(hit->lon, hit->lat))
            markers.append(marker(QStringLiteral("selected"), NavMarker::Selected {},
                NavLonLat { *hit->lon, *hit->lat }, hit->title));
    }
}

void NavRouteDrawing::appendFriendMarkers(QList<NavMarker> &markers) const
{
    AppModel *app = m.app();
    if (!app || !m.friendSource())
        return;
    // The clock counts seconds and Qt wants milliseconds: 12.5 becomes 12500. Read once, so all
    // friends are judged against the same moment.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(m.clock().now() * 1000), Qt::UTC);
    const QHash<QString, FriendLocation> display = m.friendSource()->friendDisplay();
    QList<FriendLocation> shown;
    for (const FriendLocation &f : display) {
        if (friendFixVisible(f.timestamp, now) && usable(f.lon, f.lat))
            shown.append(f);
    }
    // The dictionary has no order of its own: by user id, so a rebuild gives the same list.
    std::sort(shown.begin(), shown.end(),
        [](const FriendLocation &a, const FriendLocation &b) { return a.userId < b.userId; });
    for (const FriendLocation &f : shown) {
        // The general title stays when the app does not know the user, so the friend still gets a
        // marker.
        QString title = QString::fromLatin1(kFriendTitle);
        if (const std::optional<UserDTO> user = app->user(f.userId))
            title = user->shownName();
        markers.append(marker(QStringLiteral("friend-") + f.userId, NavMarker::Friend { f.userId },
            NavLonLat { f.lon, f.lat }, title));
    }
}

// Needs a session, which is dereferenced unchecked; `refreshMarkers` calls this only when there is
// one.
void NavRouteDrawing::appendRouteMarkers(QList<NavMarker> &markers) const
{
    const NavRouteSession &session = *m.routeSession();
    const QList<RouteLegDTO> &legs = session.route.legs;

    // Stays empty when the last leg has no level or the venue does not know it. Unlike
    // `buildingOfLevel`, nothing is derived from the id's text here.
    std::optional<QString> lastLegBuilding;
    if (!legs.isEmpty() && legs.last().levelId) {
        if (const auto building = m.venue().buildingForLevel(*legs.last().levelId))
            lastLegBuilding = building->code;
    }
    if (routedrawing::routeEndShown(legs, m.levelId(), lastLegBuilding, m.focusedBuilding()))
        markers.append(marker(QStringLiteral("route-end"), NavMarker::RouteEnd {},
            routedrawing::routeEndPoint(legs, session.start), session.destination.title));

    if (m.scene().marauder())
        markers.append(footstepMarkers());
    markers.append(transitionMarkers());

    if (const std::optional<NavReportSegment> &spot = m.reportSegment()) {
        // A spot without a level is shown on every floor, one with a level only while that floor
        // is shown.
        if ((!spot->levelId || spot->levelId == m.levelId()) && usable(spot->point.lon, spot->point.lat))
            markers.append(marker(QStringLiteral("report-segment"),
                NavMarker::Pin { QStringLiteral("exclamationmark.triangle.fill") }, spot->point,
                QString::fromLatin1(kProblemTitle)));
    }
}

QList<NavMarker> NavRouteDrawing::footstepMarkers() const
{
    if (!m.routeSession())
        return {};
    const QList<RouteLegDTO> &legs = m.routeSession()->route.legs;
    // Emphasis per leg, worked out once: the footprints ask for every leg.
    QList<bool> drawn;
    // Indexed by leg number below, so it needs exactly one entry per leg, in leg order, hidden
    // legs included. Dimmed legs count as drawn and keep their footprints.
    drawn.reserve(legs.size());
    for (const RouteLegDTO &leg : legs)
        drawn.append(routeLegEmphasis(leg.kind, leg.levelId) != Emphasis::hidden);
    // Without a running guide the progress passed is 0, the start of the route.
    const QList<routedrawing::Footprint> prints = routedrawing::footprints(
        legs, [&drawn](int legIndex) { return drawn[legIndex]; }, guideProgress().value_or(0));
    QList<NavMarker> markers;
    markers.reserve(prints.size());
    for (const routedrawing::Footprint &print : prints)
        markers.append(
            marker(print.markerId(), NavMarker::Footstep { print.left, print.bearing }, print.at, QString()));
    return markers;
}

QList<NavMarker> NavRouteDrawing::transitionMarkers() const
{
    QList<NavMarker> markers;
    const QList<NavRouteTransition> transitions = routeTransitions();
    for (qsizetype i = 0; i < transitions.size(); ++i) {
        const NavRouteTransition &t = transitions[i];
        const bool enter = t.role == NavRouteTransition::Role::enter;
        // The code is looked up only for a marker on a floor other than the one shown; otherwise
        // it stays empty.
        const QString building = t.levelId && m.levelId() && *t.levelId != *m.levelId()
            ? buildingOfLevel(*t.levelId)
            : QString();
        if (!routedrawing::transitionShown(t.levelId, enter, m.levelId(), building, m.focusedBuilding()))
            continue;
        const bool lift = t.kind == u"lift";
        // The number is the position among all transitions, not among the shown ones, so a marker
        // keeps its id when the floor changes. With the middle one of three hidden, the ids are
        // transition-0 and transition-2.
        markers.append(marker(QStringLiteral("transition-%1").arg(i),
            NavMarker::Transition { lift, t.up, levelLabel(t.otherLevelId) }, t.coordinate,
            QString::fromLatin1(lift ? kLiftTitle : kStairsTitle)));
    }
    return markers;
}

// ---- lookups -----------------------------------------------------------------------------------

std::optional<double> NavRouteDrawing::guideProgress() const
{
    // Nothing and zero differ here: nothing makes `refreshRouteLines` draw the plain legs, while
    // zero draws the guide's path from its start.
    if (!m.guide() || m.guide()->state.kind() == GuideState::Kind::Ended)
        return std::nullopt;
    const double s = m.guide()->tracker.progress().s;
    // A progress that is not finite counts as the start, so the slice below the user's position
    // never begins at NaN.
    return std::isfinite(s) ? s : 0.0;
}

QString NavRouteDrawing::buildingOfLevel(const QString &levelId) const
{
    return NavRouteDisplay::buildingCode(levelId, m.venue());
}

NavRouteDisplay::LevelOrder NavRouteDrawing::levelOrder() const
{
    // Built afresh from every level of the venue; a later level with the same id wins.
    QHash<QString, int> order;
    if (const std::optional<VenueIndex> &index = m.venue().index()) {
        for (const VenueIndex::Building &building : index->buildings) {
            // The order is wider than `int`. Clamping keeps extreme values at the right end of the
            // scale, where a plain cast could change their sign.
            for (const VenueIndex::Level &level : building.levels)
                order.insert(level.id, int(std::clamp<qint64>(level.verticalOrder, INT_MIN, INT_MAX)));
        }
    }
    // The table is moved into the returned function, which therefore stays valid after this call
    // and does not refer back to the venue.
    return [order = std::move(order)](const QString &levelId) -> std::optional<int> {
        const auto it = order.constFind(levelId);
        return it == order.constEnd() ? std::nullopt : std::optional<int>(*it);
    };
}

// Works out the markers and the level table anew on each call, so a caller that needs them several
// times should keep the result, as `transitionMarkers` does.
QList<NavRouteTransition> NavRouteDrawing::routeTransitions() const
{
    if (!m.routeSession())
        return {};
    return NavRouteDisplay::transitions(m.routeSession()->route.legs, levelOrder());
}

QString NavRouteDrawing::levelLabel(const std::optional<QString> &levelId) const
{
    if (!levelId)
        return QString();
    if (const auto level = m.venue().level(*levelId))
        return level->name;
    // For a level the venue does not know, the last part of the id serves as its label: "A.B.2"
    // gives "2". An id without any parts is shown whole.
    const QStringList parts = levelId->split(u'.', Qt::SkipEmptyParts);
    return parts.isEmpty() ? *levelId : parts.last();
}

} // namespace qvn
