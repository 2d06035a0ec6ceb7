// SPDX-License-Identifier: MIT
#include "hunt/beacondoorfinder.h"

#include "contribute/walk/normalizedroomkey.h"
#include "venue/store/venuestore.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace qvn {

namespace {

// Degrees to metres and back leave a few nanometres; limits allow a micrometre.
constexpr double kDoorSlackM = 1e-6;

// Finds room doors on one floor by plain geometry in metres. Loading fills the feature list and
// derives a midpoint for each door line, and the queries then read both. A door is tied to a room
// at query time, by its distance to the room's outline, so no link between the two is stored.
// Conversions from degrees go through one helper that yields nothing for non-finite results, which
// keeps NaN out of the comparisons and the sort.
bool isFinitePoint(const PlanarPoint &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Projects p onto the line through a and b and clamps the result to the segment. For p (3, 4), a
// (0, 0) and b (2, 0), t is 6 / 4 = 1.5, clamped to 1, which gives b.
PlanarPoint nearestOnSegment(const PlanarPoint &p, const PlanarPoint &a, const PlanarPoint &b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // A segment shorter than about 0.03 mm is treated as a point, which also avoids dividing by
    // zero when a vertex is repeated.
    if (length2 <= 1e-9)
        return a;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
    return { a.x + t * dx, a.y + t * dy };
}

// The check for an empty line is what allows setFeatures to take the first and last vertex.
bool isDoorLine(const NavFeature &feature)
{
    return feature.kind == NavFeature::Kind::line && feature.lineKind == QStringLiteral("door")
        && !feature.line.isEmpty();
}

QCoro::Task<QList<NavFeature>> loadFromVenue(QPointer<VenueStore> venue, QString levelId, CancelToken cancel)
{
    if (!venue || cancel.isCancelled())
        co_return QList<NavFeature> {};
    co_await venue->load();
    // The store may have been destroyed or the load cancelled during the wait, so both are checked
    // again before the store is used.
    if (!venue || cancel.isCancelled())
        co_return QList<NavFeature> {};
    co_return co_await venue->features(levelId);
}

} // namespace

BeaconDoorFinder::BeaconDoorFinder(Loader loader, QObject *parent)
    : QObject(parent)
    , m_loader(std::move(loader))
    , m_frame(LocalFrame::campusDefault())
{
}

BeaconDoorFinder::Loader BeaconDoorFinder::venueLoader(VenueStore *venue)
{
    // The work is done in a free coroutine that receives copies, because a coroutine lambda would
    // read its captures from the lambda object, which may be gone when it resumes.
    return [venue = QPointer<VenueStore>(venue)](const QString &levelId, CancelToken cancel) {
        return loadFromVenue(venue, levelId, std::move(cancel));
    };
}

BeaconDoorFinder::~BeaconDoorFinder()
{
    m_cancel.cancel();
}

QCoro::Task<bool> BeaconDoorFinder::load(QString levelId)
{
    if (m_levelId == levelId && !m_features.isEmpty())
        co_return true;
    if (!m_loader)
        co_return true;
    // The ticket is taken before the wait, so when loads overlap only the one started last may
    // store its features. An older one that finishes later is dropped, yet still answers true
    // because the finder is alive.
    const LatestOnly::Ticket ticket = m_loads.take();
    QPointer<BeaconDoorFinder> self(this);
    // A cancel resumes this inside the destructor, where the guard still points here.
    const CancelToken cancel = m_cancel;
    QList<NavFeature> features = co_await m_loader(levelId, cancel);
    if (!self || cancel.isCancelled())
        co_return false;
    if (m_loads.isLatest(ticket))
        setFeatures(levelId, std::move(features));
    co_return true;
}

void BeaconDoorFinder::setFeatures(const QString &levelId, QList<NavFeature> features)
{
    m_levelId = levelId;
    m_features = std::move(features);
    // The midpoints are derived from the features, so they must be rebuilt whenever those change.
    // They keep file order, which later decides which door comes first.
    m_doorMids.clear();
    for (const NavFeature &feature : std::as_const(m_features)) {
        if (!isDoorLine(feature))
            continue;
        const NavLonLat a = feature.line.first(), b = feature.line.last();
        const NavLonLat mid { (a.lon + b.lon) / 2, (a.lat + b.lat) / 2 };
        if (const std::optional<PlanarPoint> at = local(mid))
            m_doorMids.append({ mid, *at });
    }
}

std::optional<PlanarPoint> BeaconDoorFinder::local(const NavLonLat &point) const
{
    const auto [x, y] = m_frame.toXY(point.lon, point.lat);
    const PlanarPoint p { x, y };
    return isFinitePoint(p) ? std::optional(p) : std::nullopt;
}

QList<PlanarPoint> BeaconDoorFinder::outline(const NavFeature &unit) const
{
    if (unit.polygons.isEmpty() || unit.polygons.first().isEmpty()
        || unit.polygons.first().first().size() < 2)
        return {};
    QList<PlanarPoint> points;
    for (const NavLonLat &vertex : unit.polygons.first().first()) {
        const std::optional<PlanarPoint> p = local(vertex);
        // One broken vertex discards the whole outline: skipping it would join its neighbours by a
        // wall that the plan does not have.
        if (!p)
            return {};
        points.append(*p);
    }
    return points;
}

QList<BeaconDoorFinder::DoorMid> BeaconDoorFinder::doors(const NavFeature &unit) const
{
    const QList<PlanarPoint> ring = outline(unit);
    if (ring.size() < 2)
        return {};
    double minX = ring[0].x, maxX = minX, minY = ring[0].y, maxY = minY;
    for (const PlanarPoint &p : ring) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    QList<DoorMid> out;
    for (const DoorMid &door : m_doorMids) {
        const PlanarPoint &p = door.local;
        // The box first, so segment distances are computed only for doors near the room.
        if (!(minX - kBoxMarginM < p.x && p.x < maxX + kBoxMarginM && minY - kBoxMarginM < p.y
                && p.y < maxY + kBoxMarginM))
            continue;
        // Only stored neighbours are joined, so the closing wall is covered when the ring repeats
        // its first vertex at the end. A door in a wall shared by two rooms can belong to both.
        for (qsizetype i = 0; i + 1 < ring.size(); ++i) {
            // With a wall along y = 0, a door at y = 0.7 belongs, while one at 0.9 passes the box
            // but fails here. The slack is subtracted so that a door at 0.8 m stays out despite
            // rounding.
            if (p.dist(nearestOnSegment(p, ring[i], ring[i + 1])) < kDoorReachM - kDoorSlackM) {
                out.append(door);
                // Stops at the first close segment, so a door near a corner is listed once.
                break;
            }
        }
    }
    return out;
}

std::optional<BeaconDoorTarget> BeaconDoorFinder::target(
    const QString &room, const std::optional<NavLonLat> &near) const
{
    const QString key = normalizedRoomKey(room);
    // Without this, a plate that normalizes to nothing would match a unit whose code does the
    // same.
    if (key.isEmpty())
        return std::nullopt;
    const auto unit = std::find_if(m_features.cbegin(), m_features.cend(), [&](const NavFeature &f) {
        return f.kind == NavFeature::Kind::unit && f.code && normalizedRoomKey(*f.code) == key;
    });
    if (unit == m_features.cend())
        return std::nullopt;
    const QString code = *unit->code;
    const QList<DoorMid> doors = this->doors(*unit);
    const std::optional<PlanarPoint> p = near ? local(*near) : std::nullopt;
    const auto centre = [&]() -> std::optional<BeaconDoorTarget> {
        const std::optional<NavLonLat> c = unit->center();
        if (!c || !local(*c))
            return std::nullopt;
        return BeaconDoorTarget { code, *c, std::nullopt };
    };
    // With no usable position the first door in file order is the answer, and the distance stays
    // empty because there is nothing to measure from.
    if (!p) {
        if (!doors.isEmpty())
            return BeaconDoorTarget { code, doors.first().lonLat, std::nullopt };
        return centre();
    }
    if (!doors.isEmpty()) {
        const DoorMid *best = &doors.first();
        double bestDistance = p->dist(best->local);
        for (const DoorMid &door : doors) {
            // The strict comparison keeps the earlier door when two are equally far.
            if (const double d = p->dist(door.local); d < bestDistance)
                best = &door, bestDistance = d;
        }
        return BeaconDoorTarget { code, best->lonLat, bestDistance };
    }
    // A room without doors is answered with the point of its outline nearest the position, and
    // failing an outline with its centre, which carries no distance.
    const QList<PlanarPoint> ring = outline(*unit);
    if (ring.size() < 2)
        return centre();
    PlanarPoint best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i + 1 < ring.size(); ++i) {
        const PlanarPoint q = nearestOnSegment(*p, ring[i], ring[i + 1]);
        if (const double d = p->dist(q); d < bestDistance)
            best = q, bestDistance = d;
    }
    const auto [lon, lat] = m_frame.toLonLat(best.x, best.y);
    return BeaconDoorTarget { code, { lon, lat }, bestDistance };
}

QList<BeaconDoorTarget> BeaconDoorFinder::nearbyDoors(double lon, double lat, double radiusM, int limit) const
{
    const std::optional<PlanarPoint> p = local({ lon, lat });
    if (!p || !std::isfinite(radiusM) || limit <= 0)
        return {};
    QList<BeaconDoorTarget> found;
    for (const NavFeature &unit : m_features) {
        if (unit.kind != NavFeature::Kind::unit || !unit.code || unit.code->isEmpty()
            || unit.typeKey == QStringLiteral("corridor"))
            continue;
        const std::optional<NavLonLat> centre = unit.center();
        const std::optional<PlanarPoint> c = centre ? local(*centre) : std::nullopt;
        // A cheap test on the centre spares the outline work for distant rooms. With a radius of
        // 20 m, a room is skipped once its centre is 35 m away.
        if (!c || !(p->dist(*c) < radiusM + kCentreSlackM - kDoorSlackM))
            continue;
        for (const DoorMid &door : doors(unit)) {
            // Here the slack is added, so a door at exactly the radius counts even if the
            // conversion made it slightly farther.
            if (const double d = p->dist(door.local); d <= radiusM + kDoorSlackM)
                found.append({ *unit.code, door.lonLat, d });
        }
    }
    // Every distance here is finite: points that give no finite metres never got this far.
    std::stable_sort(found.begin(), found.end(),
        [](const BeaconDoorTarget &a, const BeaconDoorTarget &b) { return *a.distanceM < *b.distanceM; });
    QList<BeaconDoorTarget> out;
    QSet<QString> rooms;
    for (const BeaconDoorTarget &door : std::as_const(found)) {
        if (out.size() >= limit)
            break;
        // The list is sorted by distance, so the first door seen for a room is its nearest and
        // later ones are dropped. Rooms are told apart by their exact code, so units sharing a
        // code give one entry.
        if (!rooms.contains(door.room)) {
            rooms.insert(door.room);
            out.append(door);
        }
    }
    return out;
}

} // namespace qvn

#include "moc_beacondoorfinder.cpp"
