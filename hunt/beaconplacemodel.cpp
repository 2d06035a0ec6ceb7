// SPDX-License-Identifier: MIT
#include "hunt/beaconplacemodel.h"

#include "contribute/walk/normalizedroomkey.h"
#include "hunt/engine/beaconhuntrecords.h"
#include "hunt/engine/hunttext.h"
#include "platform/ar/arraycast.h"
#include "platform/ar/arsession.h"
#include "platform/clock/clock.h"
#include "platform/feedback/feedback.h"

#include <QPointer>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace qvn {

// Pins a beacon by matching the AR world to the campus map and projecting a point seen by the
// camera through that match. Plate readings and doors the user picks both end in addAnchor, which
// stores the camera's position beside the door's map point and solves the fit. The probe solves it
// again on its timer and refreshes the hit under the view's centre, but only while started and
// with the view active. makePlacement then combines the last fit and hit, so it needs both, and a
// level, beforehand. When the tracker moves to a new segment, earlier anchors no longer count and
// the user has to scan doors again.
QString BeaconPlaceModel::notTrackingNote()
{
    return huntText("Hold the phone up until the camera is tracking, then try again.");
}

QString BeaconPlaceModel::tooCloseNote()
{
    return huntText("Walk a few metres to a different door for the next anchor.");
}

// Asks for two plates because probe keeps no fit with fewer than two anchors.
QString BeaconPlaceModel::trackingLostNote()
{
    return huntText("Tracking was lost. Scan two door plates again.");
}

QString BeaconPlaceModel::notOnMapNote(const QString &room)
{
    return huntText("Read %1, but it's not on this floor's map.").arg(room);
}

QString BeaconPlaceModel::tooFarNote(const QString &room)
{
    return huntText("Read %1, but it looks too far away. Try another plate.").arg(room);
}

namespace {

// Distances from degrees carry a few nanometres of round trip; the 25 m limit allows a micrometre.
constexpr double kPlaceSlackM = 1e-6;

bool isFiniteVector(const QVector3D &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Only the position is checked, since an anchor uses nothing else of the pose's geometry.
bool isUsable(const ARAssistTracker::Pose &pose)
{
    return std::isfinite(pose.x) && std::isfinite(pose.y) && std::isfinite(pose.z);
}

std::optional<BeaconPlaceModel::Hit> hitAt(
    const QVector3D &point, BeaconPlacement::Method method, const QVector3D &camera)
{
    // The range is checked as well as the point, because a camera position that is not finite
    // would spoil it even when the point is fine.
    const float range = (point - camera).length();
    if (!isFiniteVector(point) || !std::isfinite(range))
        return std::nullopt;
    return BeaconPlaceModel::Hit { point, method, double(range) };
}

} // namespace

// The session and clock must not be null, as both are dereferenced here. The later initialisers
// read m_services and not the parameter, which has been moved from by then; this relies on
// m_services being declared first in the class.
BeaconPlaceModel::BeaconPlaceModel(Services services, std::optional<QString> levelId, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_levelId(std::move(levelId))
    , m_frame(LocalFrame::campusDefault())
    , m_tracker(
          std::make_unique<ARAssistTracker>(*m_services.session, *m_services.clock, m_services.recognizer))
    , m_doors(std::make_unique<BeaconDoorFinder>(m_services.doors))
{
    connect(m_tracker.get(), &ARAssistTracker::stateChanged, this, &BeaconPlaceModel::trackingStateChanged);
}

BeaconPlaceModel::~BeaconPlaceModel()
{
    // The timer's callback captures a bare this, so it must be cancelled before the members go.
    m_services.clock->cancel(m_probeTimer);
    m_tracker->onPlate = {};
}

// The order of preference is the level's building, the default, then the campus list. The stable
// sort keeps that order among codes of equal length: "AB", "ABC" and {"X", "AB"} give "ABC", "AB",
// "X".
QStringList BeaconPlaceModel::plateCodes(
    const QString &building, const QString &defaultCode, const QStringList &campusCodes)
{
    QStringList codes;
    for (const QString &code : QStringList { building, defaultCode } + campusCodes) {
        if (!code.isEmpty() && !codes.contains(code))
            codes.append(code);
    }
    std::stable_sort(
        codes.begin(), codes.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return codes;
}

void BeaconPlaceModel::start()
{
    // A second start would leave the first probe running beside a new one.
    if (m_started)
        return;
    m_started = true;
    // Without a level, or with one that yields no building code, the default building serves as
    // the hint.
    const QString building = levelBuildingCode(m_levelId).value_or(m_services.defaultBuildingCode);
    m_tracker->start(m_buffer, true, true);
    m_tracker->ocrCodes
        = plateCodes(building, m_services.defaultBuildingCode, m_services.campusBuildingCodes);
    m_tracker->ocrHint = building;
    m_tracker->setOcrEnabled(true);
    // The handler holds a QPointer, so a reading that arrives after the model is gone does
    // nothing.
    m_tracker->onPlate
        = [self = QPointer<BeaconPlaceModel>(this)](const PlateOCR::Reading &reading, double t) {
              if (self)
                  self->handlePlate(reading, t);
          };
    if (m_levelId)
        detach(m_doors->load(*m_levelId), "door finder load");
    // The first probe comes one interval from now, not at once.
    scheduleProbe();
}

void BeaconPlaceModel::stop()
{
    if (!m_started)
        return;
    m_started = false;
    m_services.clock->cancel(m_probeTimer);
    m_probeTimer = 0;
    m_tracker->onPlate = {};
    m_tracker->stop();
}

void BeaconPlaceModel::scheduleProbe()
{
    m_probeTimer = m_services.clock->callAfter(kProbeInterval, [this] {
        // The next probe is armed before this one runs. A listener that calls stop() during the
        // probe then cancels the new timer; armed afterwards, the probe would carry on after the
        // stop.
        scheduleProbe();
        probe();
    });
}

// A room counts as anchored only within one segment, so after a change the same door can be used
// again.
void BeaconPlaceModel::enterSegment(int segment)
{
    if (segment != m_anchorSegment) {
        m_anchoredRooms.clear();
        m_anchorSegment = segment;
    }
}

void BeaconPlaceModel::handlePlate(const PlateOCR::Reading &reading, double t)
{
    if (!reading.room || reading.room->trimmed().isEmpty())
        return;
    // Written as a negated comparison so that a NaN confidence is refused too. A reading without a
    // confidence passes.
    if (reading.confidence && !(*reading.confidence >= kMinConfidence))
        return;
    const QString room = *reading.room;
    // Shown before the pose is checked, so the user sees what was read even when it cannot become
    // an anchor.
    setLastPlate(room);
    const std::optional<ARAssistTracker::Pose> pose = m_tracker->pose();
    if (!pose || !pose->tracking || !isUsable(*pose))
        return;
    enterSegment(pose->segment);
    // The camera can read one plate many times; the normalised key lets a room anchor once a
    // segment by plate. If addAnchor refuses, the key is not stored and a later reading may try
    // again.
    const QString key = normalizedRoomKey(room);
    if (m_anchoredRooms.contains(key))
        return;
    std::optional<NavLonLat> near;
    if (m_positionNow) {
        if (const std::optional<PositionSnapshot> position = m_positionNow())
            near = NavLonLat { position->lon, position->lat };
    }
    const std::optional<BeaconDoorTarget> target = m_doors->target(room, near);
    if (!target) {
        setNote(notOnMapNote(room));
        return;
    }
    // A target without a distance is accepted. With one, 25.0000005 m still passes and 25.00001 m
    // does not.
    if (target->distanceM && *target->distanceM > kMaxTargetM + kPlaceSlackM) {
        setNote(tooFarNote(room));
        return;
    }
    addAnchor(*pose, target->point, t, key, room, QStringLiteral("plate"));
}

// Unlike a plate reading, a picked door is checked neither for distance nor against the rooms
// already anchored; the spacing rule in addAnchor still applies. A missing pose is reported here,
// because the user asked for this anchor.
void BeaconPlaceModel::anchorKnownPoint(const BeaconDoorTarget &target)
{
    const std::optional<ARAssistTracker::Pose> pose = m_tracker->pose();
    if (!pose || !pose->tracking || !isUsable(*pose)) {
        setNote(notTrackingNote());
        return;
    }
    enterSegment(pose->segment);
    addAnchor(*pose, target.point, m_services.clock->now(), normalizedRoomKey(target.room), target.room,
        QStringLiteral("known point"));
}

bool BeaconPlaceModel::addAnchor(const ARAssistTracker::Pose &pose, const NavLonLat &door, double t,
    const QString &key, const QString &label, const QString &source)
{
    const PlanarPoint ar = PlanarPoint::fromAR(pose.x, pose.z);
    // The shown list belongs to the aligner's segment, so it is emptied before an anchor of
    // another segment joins it.
    if (m_aligner.segment() != pose.segment)
        setAnchors({});
    const auto &pairs = m_aligner.anchors();
    // The spacing is between camera positions on the floor plane, not between doors, and only the
    // last anchor is compared. Moving 0.6 m along one axis and 0.7 m along the other gives about
    // 0.92 m, which is refused. The segment is tested again because the aligner may still hold
    // pairs from the previous one.
    if (!pairs.empty() && m_aligner.segment() == pose.segment
        && ar.dist(pairs.back().ar) < kMinAnchorSpacingM) {
        setNote(tooCloseNote());
        return false;
    }
    // These metres must belong to the same frame as m_frame, which makePlacement uses to turn
    // fitted points back into degrees.
    const auto [mx, my] = m_doors->frame().toXY(door.lon, door.lat);
    if (!std::isfinite(mx) || !std::isfinite(my))
        return false;
    m_aligner.addAnchor(ar, { mx, my }, t, pose.segment, 1);
    m_anchoredRooms.insert(key);
    QList<Anchor> anchors = m_anchors;
    anchors.append({ QUuid::createUuid(), label, source });
    setAnchors(std::move(anchors));
    setNote(std::nullopt);
    if (m_services.feedback)
        m_services.feedback->notify(NotificationType::Success);
    // Solved at once, so a new fit shows without waiting for the next probe.
    setAlignment(m_aligner.solve(pose.segment));
    return true;
}

void BeaconPlaceModel::probe()
{
    // The tracker writes its records here; a placement never uploads them, so they go now
    // rather than pile up for as long as the camera runs.
    (void)m_buffer.drainAll();
    // Comes after the drain, so the records are dropped even while the view is hidden.
    if (!m_viewActive)
        return;
    // Without a frame the previous hit and fit stay as they are.
    const std::optional<ArFrame> frame = m_services.session->currentFrame();
    if (!frame)
        return;
    if (const std::optional<ARAssistTracker::Pose> pose = m_tracker->pose()) {
        // Anchors from another segment cannot be mixed with the current poses. The note appears
        // only if there were anchors to lose. The reset also leaves the aligner empty, so the size
        // test below clears the fit.
        if (pose->segment != m_aligner.segment() && !m_aligner.anchors().empty()) {
            m_aligner.reset();
            setAnchors({});
            m_anchoredRooms.clear();
            setNote(trackingLostNote());
        }
        // One pair of points fixes a shift but not a rotation, hence at least two.
        setAlignment(m_aligner.anchors().size() < 2 ? std::nullopt : m_aligner.solve(pose->segment));
    }
    // Runs without a fit too, and clears the old hit when nothing lies under the centre.
    setHit(raycastHit(*m_services.session, *frame));
}

std::optional<BeaconPlaceModel::Hit> BeaconPlaceModel::raycastHit(
    const ArSession &session, const ArFrame &frame)
{
    const QVector3D camera = frame.position();
    if (frame.depth) {
        if (const std::optional<QVector3D> point = lidarPoint(frame, *frame.depth)) {
            // A depth point that is not finite falls through to the rays.
            if (auto hit = hitAt(*point, BeaconPlacement::Method::arkitLidar, camera))
                return hit;
        }
    }
    for (const ArRaycastTarget target :
        { ArRaycastTarget::ExistingPlaneGeometry, ArRaycastTarget::EstimatedPlane }) {
        const std::optional<ArRaycastQuery> query = centreRaycastQuery(frame, target);
        if (!query)
            return std::nullopt;
        const QList<ArRaycastResult> results = session.raycast(*query);
        // Only the first result counts. If it is not finite the answer is none, and the estimated
        // planes are not tried.
        if (!results.isEmpty())
            return hitAt(results.first().point, BeaconPlacement::Method::arkitPlane, camera);
    }
    return std::nullopt;
}

std::optional<QVector3D> BeaconPlaceModel::lidarPoint(const ArFrame &frame, const ArSceneDepth &depth)
{
    const int w = depth.size.width(), h = depth.size.height();
    // The sample index below is computed from width and height, so a buffer of any other size
    // could be read out of bounds.
    if (w <= 0 || h <= 0 || depth.depth.size() != size_t(w) * size_t(h))
        return std::nullopt;
    // An empty confidence map means that depth alone decides; otherwise samples of confidence 0
    // are skipped.
    const bool confident = !depth.confidence.empty();
    if (confident && depth.confidence.size() != depth.depth.size())
        return std::nullopt;
    std::vector<float> kept;
    kept.reserve(9);
    // A three by three grid, two pixels apart. A 256 × 192 map is sampled at rows 94, 96, 98 and
    // columns 126, 128, 130. The bounds test below matters for very small maps.
    for (const int row : { h / 2 - 2, h / 2, h / 2 + 2 }) {
        for (const int col : { w / 2 - 2, w / 2, w / 2 + 2 }) {
            if (row < 0 || row >= h || col < 0 || col >= w)
                continue;
            const size_t i = size_t(row) * size_t(w) + size_t(col);
            if (confident && depth.confidence[i] == 0)
                continue;
            // NaN fails both comparisons and is dropped.
            if (const float d = depth.depth[i]; d > 0.15f && d < 5.0f)
                kept.push_back(d);
        }
    }
    if (kept.size() < 5)
        return std::nullopt;
    std::sort(kept.begin(), kept.end());
    // With an even count this is the upper of the two middle values: of six samples, the fourth
    // smallest. The median keeps a few samples off an edge from shifting the point.
    const float d = kept[kept.size() / 2];
    const ArIntrinsics &k = frame.intrinsics;
    // The intrinsics are in image pixels and the samples in depth pixels, so they are scaled. For
    // 256 depth columns over 1920 image columns, fx 1440 becomes 192 and cx 945 becomes 126; the
    // centre column 128 at 3 m then lies 3 × 2 / 192, about 0.03 m, to the side.
    const float sx = float(w) / float(frame.imageSize.width());
    const float sy = float(h) / float(frame.imageSize.height());
    const float x = d * (float(w / 2) - sx * k.cx) / (sx * k.fx);
    // Negated because image rows run downwards while the camera's y axis points up.
    const float y = -(float(h / 2) - sy * k.cy) * d / (sy * k.fy);
    const QVector3D point
        = frame.position() + frame.column(0) * x + frame.column(1) * y - frame.column(2) * d;
    // A zero focal length or image size, or a broken transform, gives no point.
    return isFiniteVector(point) ? std::optional(point) : std::nullopt;
}

// Takes the lowest plane in the range so that a table does not pass for the floor. With the camera
// at 1.5, planes at 0.7, 0.1 and −1.0 lie 0.8, 1.4 and 2.5 m below; the last is out of range and
// 0.1 wins. With no plane the answer is 0.15.
double BeaconPlaceModel::floorHeight(const ArFrame &frame)
{
    const float cameraY = frame.position().y();
    std::optional<float> lowest;
    for (const ArPlaneAnchor &plane : frame.planes) {
        const float below = cameraY - plane.centre.y();
        if (below > 0.7f && below < 2.2f && (!lowest || plane.centre.y() < *lowest))
            lowest = plane.centre.y();
    }
    return lowest ? double(*lowest) : double(cameraY) - 1.35;
}

double BeaconPlaceModel::alignmentQuality(const ARMapAlignment &alignment)
{
    // A rigid fit over two pairs can only miss by the difference of their lengths, so its error
    // says little and a fixed value is given.
    if (alignment.anchors < 3)
        return 0.6;
    // An rms of 0.4 m gives 0.8; 2 m would give 0 and is raised to 0.1.
    return std::clamp(1.0 - 0.5 * alignment.rmsM, 0.1, 1.0);
}

std::optional<BeaconPlacement> BeaconPlaceModel::makePlacement(const QString &key, const HuntContext &hunt)
{
    if (!m_alignment || !m_hit || !m_levelId)
        return std::nullopt;
    const ARMapAlignment &fit = *m_alignment;
    const double hx = m_hit->world.x(), hy = m_hit->world.y(), hz = m_hit->world.z();
    // Rotates the floor point (hx, −hz) by theta, then shifts it. With theta 90°, tx 10, ty 20 and
    // a hit at x 2, z −3, the floor point (2, 3) turns to (−3, 2) and lands at (7, 22).
    const double mapX = fit.tx + std::cos(fit.theta) * hx + std::sin(fit.theta) * hz;
    const double mapY = fit.ty + std::sin(fit.theta) * hx - std::cos(fit.theta) * hz;
    const auto [lon, lat] = m_frame.toLonLat(mapX, mapY);

    BeaconPlacement placement;
    placement.key = key;
    placement.levelId = *m_levelId;
    placement.lon = lon;
    placement.lat = lat;
    placement.x = mapX;
    placement.y = mapY;
    // Height above the floor. It stays absent when the session has no frame at this moment.
    if (const std::optional<ArFrame> frame = m_services.session->currentFrame())
        placement.z = hy - floorHeight(*frame);
    // Within one segment both points share AR coordinates, so their horizontal distance needs no
    // map. Otherwise the hunt's peak serves, but only on this level; failing both, the distance
    // stays absent.
    if (hunt.placePeak && hunt.placePeak->segment == m_aligner.segment()) {
        placement.distanceToPeakM = std::hypot(hunt.placePeak->x - hx, hunt.placePeak->z - hz);
    } else if (hunt.peakSnapshot && hunt.peakSnapshot->levelId == *m_levelId) {
        const PositionSnapshot &peak = *hunt.peakSnapshot;
        // Degrees of longitude shrink with the cosine of the mean latitude: at 60°, 0.001° is
        // about 55.7 m east, against 111.1 m north for the same step of latitude.
        const double k = std::cos((lat + peak.lat) / 2 * M_PI / 180);
        placement.distanceToPeakM = std::hypot((lat - peak.lat) * 111132, (lon - peak.lon) * k * 111320);
    }
    placement.building = levelBuildingCode(m_levelId);
    placement.method = m_hit->method;
    placement.peakRssi = hunt.placePeakRssi ? hunt.placePeakRssi : hunt.peakRssi;
    placement.arAlignmentQuality = alignmentQuality(fit);
    placement.arAnchorCount = fit.anchors;
    if (fit.anchors >= 3)
        placement.alignmentRmsM = fit.rmsM;
    placement.sessionId = hunt.sessionId;

    // A placement with a number that is not finite would put the beacon nowhere.
    const auto finite = [](const std::optional<double> &v) { return !v || std::isfinite(*v); };
    if (!std::isfinite(lon) || !std::isfinite(lat) || !finite(placement.x) || !finite(placement.y)
        || !finite(placement.z) || !finite(placement.distanceToPeakM))
        return std::nullopt;
    // Set only after the finite check, so a refused placement leaves the marker alone, and before
    // the signal, so listeners read the new position.
    m_markerWorld = m_hit->world;
    setMarkerPlaced(true);
    return placement;
}

void BeaconPlaceModel::hideMarker()
{
    setMarkerPlaced(false);
}

void BeaconPlaceModel::setAnchors(QList<Anchor> anchors)
{
    // Only empty to empty counts as no change; other lists are not compared.
    if (anchors.isEmpty() && m_anchors.isEmpty())
        return;
    m_anchors = std::move(anchors);
    emit anchorsChanged();
}

void BeaconPlaceModel::setLastPlate(const std::optional<QString> &plate)
{
    if (plate == m_lastPlate)
        return;
    m_lastPlate = plate;
    emit lastPlateChanged();
}

void BeaconPlaceModel::setHit(const std::optional<Hit> &hit)
{
    if (hit == m_hit)
        return;
    // Must be read before m_hit changes, as canPlace() depends on it.
    const bool before = canPlace();
    m_hit = hit;
    emit hitChanged();
    updateCanPlace(before);
}

void BeaconPlaceModel::setAlignment(const std::optional<ARMapAlignment> &alignment)
{
    if (alignment == m_alignment)
        return;
    const bool before = canPlace();
    m_alignment = alignment;
    emit alignmentChanged();
    updateCanPlace(before);
}

void BeaconPlaceModel::setNote(const std::optional<QString> &note)
{
    if (note == m_note)
        return;
    m_note = note;
    emit noteChanged();
}

void BeaconPlaceModel::setMarkerPlaced(bool placed)
{
    if (placed == m_markerPlaced)
        return;
    m_markerPlaced = placed;
    emit markerPlacedChanged();
}

// The caller passes canPlace() from before its write. The level is fixed, so only the hit and the
// fit can flip it.
void BeaconPlaceModel::updateCanPlace(bool before)
{
    if (canPlace() != before)
        emit canPlaceChanged();
}

QVariantList BeaconPlaceModel::anchorValues() const
{
    QVariantList out;
    for (const Anchor &anchor : m_anchors) {
        out.append(QVariantMap { { QStringLiteral("id"), anchor.id.toString(QUuid::WithoutBraces) },
            { QStringLiteral("label"), anchor.label }, { QStringLiteral("source"), anchor.source } });
    }
    return out;
}

QVariant BeaconPlaceModel::hitValue() const
{
    // An invalid variant, which QML sees as undefined.
    if (!m_hit)
        return {};
    const bool lidar = m_hit->method == BeaconPlacement::Method::arkitLidar;
    return QVariantMap { { QStringLiteral("method"),
                             lidar ? QStringLiteral("lidar") : QStringLiteral("surface") },
        { QStringLiteral("rangeM"), m_hit->rangeM } };
}

} // namespace qvn

#include "moc_beaconplacemodel.cpp"
