// SPDX-License-Identifier: MIT
// Stops of a guided walk: confirmation by hand, camera or door plate, skip and undo, the
// guidance records, the camera-to-map pairs and the approach haptic.
#include "contribute/ar/arassisttracker.h"
#include "contribute/walk/contributecontroller.h"
#include "contribute/walk/normalizedroomkey.h"
#include "platform/ar/arsession.h"
#include "platform/feedback/feedback.h"
#include "positioning/service/sensorrecorder.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Moves a guided walk from stop to stop. checkARAutoTap() and handlePlate() confirm a stop through
// the same confirmCheckpoint() as a tap by hand; it and skipCheckpoint() log the tap, push an
// anchor and advance m_nextIndex. The last entry of m_anchors is the base from which guidance
// lengths and passed rooms are measured, and undoLastCheckpoint() pops it. Confirmed stops also
// give m_aligner camera-to-map pairs, from which alignment() and arMapPosition() place the camera
// on the map.
void ContributeController::confirmCheckpoint(const std::optional<QString> &method)
{
    const ContributeCheckpoint *stop = currentCheckpoint();
    if (m_phase != Phase::recording || !m_mission || !stop)
        return;
    // One time serves the tap record, the anchor and the camera pair; takeBackAnchor() later finds
    // the pair by it.
    const double t = stamp();
    // A plain tap gives [t, 4, "cp"], a plate adds "auto", "ocr", and a tap by hand while arrival
    // was being suggested adds "sugg" with "ar" or "steps".
    nlohmann::json record = nlohmann::json::array({ t, stop->i, "cp" });
    if (method) {
        record.push_back("auto");
        record.push_back(method->toStdString());
    } else if (suggestsArrival()) {
        record.push_back("sugg");
        record.push_back(cameraTracks() ? "ar" : "steps");
    }
    appendTap(std::move(record));
    m_deps.feedback->notify(NotificationType::Success);

    // Must come before the index moves, while nextCheckpointS() still means the stop being
    // confirmed.
    m_anchors.push_back({ nextCheckpointS(), m_recorder->stats().distanceM, Anchor::Kind::tap, t });
    anchorAR({ stop->x, stop->y }, t);
    m_ar->resetMark();
    m_arDistanceOffset = 0;
    // A new leg begins, so a room passed on the last one may be logged again.
    m_ocrLogged.clear();
    setNextIndex(m_nextIndex + 1);
    setTappedCount(m_tappedCount + 1);
    setLastTapAt(now());
    emit changed();
    if (m_nextIndex >= qint64(m_mission->checkpoints.size()))
        finish(QStringLiteral("completed"));
    else
        logGuidance();
}

void ContributeController::skipCheckpoint()
{
    const ContributeCheckpoint *stop = currentCheckpoint();
    if (m_phase != Phase::recording || !m_mission || !stop)
        return;
    // A skip moves the base for distances like a confirmation, but adds no camera pair, since it
    // does not say that the walker stood at the stop.
    const double t = stamp();
    appendTap(nlohmann::json::array({ t, stop->i, "skip" }));
    m_anchors.push_back({ nextCheckpointS(), m_recorder->stats().distanceM, Anchor::Kind::skip, t });
    m_ar->resetMark();
    m_arDistanceOffset = 0;
    setNextIndex(m_nextIndex + 1);
    setSkippedCount(m_skippedCount + 1);
    emit changed();
    if (m_nextIndex >= qint64(m_mission->checkpoints.size()))
        finish(QStringLiteral("completed"));
    else
        logGuidance();
}

void ContributeController::undoLastCheckpoint()
{
    // The first stop cannot be taken back: at index 2 this returns to 1, at index 1 it does
    // nothing.
    if (m_phase != Phase::recording || m_nextIndex < 2)
        return;
    // The earlier tap is not removed from the record; an undo entry follows it, with -1 in place
    // of a stop.
    appendTap(nlohmann::json::array({ stamp(), -1, "undo" }));
    setNextIndex(m_nextIndex - 1);
    // The first anchor stays, so later distances keep a base.
    if (m_anchors.size() > 1) {
        takeBackAnchor(m_anchors.back());
        m_anchors.pop_back();
    }
    // Lets the approach haptic fire again for a stop that already had it.
    m_hapticFiredFor = -1;
    emit changed();
    logGuidance();
}

void ContributeController::takeBackAnchor(const Anchor &anchor)
{
    // A skip added no camera pair, so only its count is taken back.
    if (anchor.kind == Anchor::Kind::skip) {
        setSkippedCount(std::max<qint64>(0, m_skippedCount - 1));
        return;
    }
    setTappedCount(std::max<qint64>(0, m_tappedCount - 1));
    // A mistaken confirmation must not keep steering the camera fit.
    if (m_pendingAnchor && m_pendingAnchor->t == anchor.t)
        m_pendingAnchor.reset();
    else
        m_aligner.removeAnchor(anchor.t);
}

void ContributeController::logGuidance()
{
    const ContributeCheckpoint *stop = currentCheckpoint();
    if (!m_mission || !stop)
        return;
    // Logs the route length still to go from the last anchor: an anchor at 12 and a stop at 20.5
    // give 8.5. A negative length becomes 0.
    const double lastS = m_anchors.empty() ? 0.0 : m_anchors.back().s;
    m_recorder->buffer().append("guidance",
        nlohmann::json::array({ stamp(), m_mission->id.toStdString(), stop->i,
            SensorRecorder::roundTo(std::max(0.0, nextCheckpointS() - lastS), 2) }));
}

// ---- camera pairs ----

void ContributeController::anchorAR(RoutePoint point, double t)
{
    // With the camera off the stop is dropped; with tracking lost it waits as the pending anchor,
    // where a newer stop replaces an older one.
    if (!m_ar->running())
        return;
    const auto pose = m_ar->pose();
    if (pose && pose->tracking) {
        m_aligner.addAnchor(PlanarPoint::fromAR(pose->x, pose->z), { point.x, point.y }, t, pose->segment, 1);
        m_pendingAnchor.reset();
        return;
    }
    m_pendingAnchor = PendingAnchor { point, t };
}

void ContributeController::commitPendingAnchor()
{
    if (!m_pendingAnchor || !cameraTracks())
        return;
    const PendingAnchor pending = *m_pendingAnchor;
    // The pair would join the camera's pose now to a stop confirmed earlier. After a wait of 20,
    // or 1.0 of camera movement, the two no longer belong together and the anchor is dropped.
    if (now() - pending.t >= 20 || m_ar->distanceSinceMark() >= 1.0) {
        m_pendingAnchor.reset();
        return;
    }
    anchorAR(pending.point, pending.t);
}

std::optional<ARMapAlignment> ContributeController::alignment() const
{
    if (!m_ar->running())
        return std::nullopt;
    const auto pose = m_ar->pose();
    if (!pose || !pose->tracking)
        return std::nullopt;
    // The position estimated from route progress joins the solve as an extra pair with 0.5, where
    // a confirmed stop passes 1. It is made for this call and not stored in the aligner.
    std::optional<ARRouteAligner::Pair> soft;
    if (m_mission && onMissionLevel()) {
        const RoutePoint map = m_mission->route.pointAt(walkprogress::estimatedS(progressInput()));
        soft = ARRouteAligner::Pair { PlanarPoint::fromAR(pose->x, pose->z), { map.x, map.y }, 0.5, pose->t };
    }
    return m_aligner.solve(pose->segment, soft);
}

std::optional<RoutePoint> ContributeController::arMapPosition() const
{
    const auto fit = alignment();
    const auto pose = m_ar->pose();
    if (!fit || !pose || !pose->tracking)
        return std::nullopt;
    const PlanarPoint p = fit->toMap(PlanarPoint::fromAR(pose->x, pose->z));
    return RoutePoint { p.x, p.y };
}

void ContributeController::checkARAutoTap()
{
    // Cheap conditions first: the solve runs only once they all hold.
    if (!autoConfirm() || m_phase != Phase::recording || !cameraTracks())
        return;
    const ContributeCheckpoint *stop = currentCheckpoint();
    // Stops with a floor change are left to the walker or a door plate.
    if (!stop || !onMissionLevel() || stop->floorChange)
        return;
    if (m_lastTapAt && now() - *m_lastTapAt <= 3)
        return;
    const auto fit = alignment();
    // A single pair settles the shift between camera and map but not the turn.
    if (!fit || fit->anchors < 2)
        return;
    const auto at = arMapPosition();
    if (!at)
        return;
    // Two measures must agree: the fitted camera position and the progress along the route. A
    // camera 0.6 from the stop with 1.2 left confirms it; with 4 left it does not.
    const double d = std::hypot(at->x - stop->x, at->y - stop->y);
    if (d >= 1.0 || walkprogress::remainingToStop(progressInput()) >= 1.5)
        return;
    // Logged first, because confirming moves on to the next stop and may close the session.
    m_recorder->event(QStringLiteral("ar_autotap"),
        QString::number(stop->i) + QStringLiteral(" d=")
            + CJSON::shortestText(SensorRecorder::roundTo(d, 2)));
    confirmCheckpoint(QStringLiteral("ar"));
}

void ContributeController::checkApproachHaptic()
{
    if (m_phase != Phase::recording || !currentCheckpoint() || !canMeasureDistance())
        return;
    // Remembering the index limits this to one impulse per stop, however often the check runs.
    if (walkprogress::remainingToStop(progressInput()) < 2 && m_hapticFiredFor != m_nextIndex) {
        m_hapticFiredFor = int(m_nextIndex);
        m_deps.feedback->impact(ImpactStyle::Light);
    }
}

// ---- camera view and door plates ----

QStringList ContributeController::ocrCodeList() const
{
    // The result is sorted, without duplicates or empty codes, so it does not depend on the order
    // of the inputs.
    QStringList codes { m_mission ? m_mission->buildingCode(m_deps.defaultBuilding)
                                  : m_deps.defaultBuilding };
    codes += m_deps.campusBuildingCodes;
    codes.removeDuplicates();
    codes.removeAll(QString());
    codes.sort();
    return codes;
}

void ContributeController::setARView(bool on)
{
    if (!m_arSession->isWorldTrackingSupported())
        return;
    setArViewOn(on);
    // Leaving the view ends plate reading and the overlay only; tracking goes on and still feeds
    // the alignment.
    if (!on) {
        m_ar->setOcrEnabled(false);
        m_ar->setOverlay(false);
        return;
    }
    if (m_ar->running()) {
        m_ar->setOverlay(true);
    } else if (m_phase == Phase::recording) {
        // The camera may start in mid-leg, so what was walked since the last anchor is kept as an
        // offset: an anchor at 40 and 52.5 walked give 12.5. resetMark() then lets the camera
        // count from here.
        const double walked = m_anchors.empty() ? 0.0 : m_anchors.back().walked;
        m_arDistanceOffset = std::max(0.0, m_recorder->stats().distanceM - walked);
        m_ar->start(m_recorder->buffer(), m_lidarEnabled, true);
        m_ar->resetMark();
    }
    // The codes and the hint are set before reading is switched on, so the first reading already
    // has them.
    m_ar->ocrCodes = ocrCodeList();
    m_ar->ocrHint = m_mission ? m_mission->buildingCode(m_deps.defaultBuilding) : QString();
    m_ar->setOcrEnabled(true);
}

void ContributeController::handlePlate(const PlateOCR::Reading &reading, double t)
{
    const ContributeCheckpoint *stop = currentCheckpoint();
    if (m_phase != Phase::recording || !m_mission || !reading.room || !stop)
        return;
    // A reading without a confidence counts as 0.5 and so passes the limit of 0.4.
    const double confidence = reading.confidence.value_or(0.5);
    if (confidence < 0.4)
        return;
    const QString room = *reading.room;
    setLastPlate(room);
    const QString key = normalizedRoomKey(room);
    const QString target = normalizedRoomKey(stop->stopAt.value_or(stop->label));
    const QString level = stop->levelId.value_or(m_mission->levelId);
    const double t3 = SensorRecorder::roundTo(t, 3);
    const double conf = SensorRecorder::roundTo(confidence, 2);

    if (key == target) {
        // Where distance cannot be measured, a matching plate counts as near. A far match is still
        // logged, with 2.0 instead of 0.5, but does not confirm the stop.
        const bool near = !canMeasureDistance() || walkprogress::remainingToStop(progressInput()) < 4;
        m_recorder->buffer().append("ocr_anchors",
            nlohmann::json::array(
                { t3, room.toStdString(), level.toStdString(), SensorRecorder::roundTo(stop->x, 2),
                    SensorRecorder::roundTo(stop->y, 2), near ? 0.5 : 2.0, stop->i, conf }));
        m_recorder->event(QStringLiteral("ocr_anchor"), room);
        if (near && (!m_lastTapAt || now() - *m_lastTapAt >= 2) && autoConfirm())
            confirmCheckpoint(QStringLiteral("ocr"));
        return;
    }
    // Another room is logged once per leg, however often its plate is read.
    if (!onMissionLevel() || m_ocrLogged.contains(key))
        return;
    const auto matches = [&key](const RoomRef &ref) { return ref.atM && normalizedRoomKey(ref.name) == key; };
    const RoomRef *passed = nullptr;
    for (const auto *rooms : { &stop->leftRooms, &stop->rightRooms }) {
        const auto it = std::find_if(rooms->begin(), rooms->end(), matches);
        if (it != rooms->end()) {
            passed = &*it;
            break;
        }
    }
    if (!passed)
        return;
    m_ocrLogged.insert(key);
    const double lastS = m_anchors.empty() ? 0.0 : m_anchors.back().s;
    // atM counts from the last anchor: with that at 30 and atM at 4.5, the plate is placed at 34.5
    // along the route. The -1 in the record marks a room that is not a stop.
    const RoutePoint at = m_mission->route.pointAt(lastS + *passed->atM);
    m_recorder->buffer().append("ocr_anchors",
        nlohmann::json::array({ t3, room.toStdString(), level.toStdString(), SensorRecorder::roundTo(at.x, 2),
            SensorRecorder::roundTo(at.y, 2), 1.5, -1, conf }));
    m_recorder->event(QStringLiteral("ocr_anchor"), room);
}

} // namespace qvn
