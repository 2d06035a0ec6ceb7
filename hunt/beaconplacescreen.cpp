// SPDX-License-Identifier: MIT
#include "hunt/beaconplacescreen.h"

#include "hunt/beaconhuntscreen.h"
#include "hunt/beaconknownpointmodel.h"
#include "hunt/beaconplacerules.h"
#include "hunt/cameraprojection.h"
#include "hunt/engine/hunttext.h"
#include "hunt/huntscreenrules.h"
#include "hunt/variantmapput.h"
#include "platform/ar/arsession.h"
#include "platform/clock/clock.h"
#include "platform/feedback/feedback.h"

#include <QQmlEngine>
#include <algorithm>
#include <cmath>
#include <utility>

namespace qvn {

// Runs one camera placement from aiming to the server's answer. Once the screen is showing and has
// a usable hunt, ensureModel builds the session and model and show() starts them; leave() undoes
// that, and a later showing reuses both. Model and controller signals rebuild the top and card
// maps, while a repeating clock timer refreshes the picture and marker. placeHere fills the draft,
// send adds the result, and those two optionals decide what the sheet shows. The constructor fills
// both maps at once so that bindings find their keys before a model exists.
BeaconPlaceScreen::BeaconPlaceScreen(QObject *parent)
    : QObject(parent)
{
    updateTop();
    updateCard();
}

// The picture timer's callback holds a bare `this`, so it has to be cancelled before the members
// go; leave() also takes the pose source back from the controller, which lives on.
BeaconPlaceScreen::~BeaconPlaceScreen()
{
    leave();
}

// The hunt can be swapped until the model is built; after that a new one is ignored without a
// signal. QML may set `hunt` and `showing` in either order, as both setters try ensureModel.
void BeaconPlaceScreen::setHunt(BeaconHuntScreen *hunt)
{
    if (m_hunt == hunt)
        return;
    // The screen belongs to the hunt it was first shown over.
    if (m_model)
        return;
    m_hunt = hunt;
    emit huntChanged();
    ensureModel();
}

void BeaconPlaceScreen::setShowing(bool showing)
{
    if (m_showing == showing)
        return;
    m_showing = showing;
    emit showingChanged();
    if (showing)
        ensureModel();
    else
        leave();
}

// Builds the session and model once, then starts the showing. When something is missing it returns
// quietly with no model, and the next change of hunt or showing tries again.
void BeaconPlaceScreen::ensureModel()
{
    if (!m_showing)
        return;
    if (!m_model) {
        if (!m_hunt || !m_hunt->controller() || !m_hunt->controller()->selected()
            || !m_hunt->cameraAvailable())
            return;
        const BeaconHuntScreen::Services &s = m_hunt->services();
        m_session = s.makeArSession();
        if (!m_session)
            return;
        m_controller = m_hunt->controller();
        m_clock = s.clock;
        m_feedback = s.feedback;
        // A copy, so a later change of selection in the controller does not alter which beacon is
        // being placed.
        m_item = m_controller->selected();
        // The floor is the position's, else the beacon's; fixed for the screen's life.
        std::optional<QString> level;
        // An empty level id counts as none. If neither source has one, the model starts without a
        // level, and the card shows its floor notice while the model has none.
        if (m_controller->position() && !m_controller->position()->levelId.isEmpty())
            level = m_controller->position()->levelId;
        else if (m_item->levelId && !m_item->levelId->isEmpty())
            level = m_item->levelId;
        BeaconPlaceModel::Services services { m_session.get(), s.clock, s.recognizer, s.feedback,
            s.doorLoader ? s.doorLoader : BeaconDoorFinder::venueLoader(m_controller->venue()),
            s.defaultBuildingCode, s.campusBuildingCodes };
        m_model = std::make_unique<BeaconPlaceModel>(std::move(services), level);
        // The unique_ptr alone deletes the model; the QML engine must not collect it although it
        // is exposed as a property.
        QQmlEngine::setObjectOwnership(m_model.get(), QQmlEngine::CppOwnership);
        const BeaconPlaceModel *m = m_model.get();
        // The card draws on many model values, so each of these signals rebuilds the whole map;
        // updateCard drops rebuilds that change nothing.
        for (auto signal : { &BeaconPlaceModel::anchorsChanged, &BeaconPlaceModel::lastPlateChanged,
                 &BeaconPlaceModel::hitChanged, &BeaconPlaceModel::alignmentChanged,
                 &BeaconPlaceModel::noteChanged, &BeaconPlaceModel::canPlaceChanged,
                 &BeaconPlaceModel::trackingStateChanged })
            connect(m, signal, this, &BeaconPlaceScreen::updateCard);
        connect(m, &BeaconPlaceModel::trackingStateChanged, this, &BeaconPlaceScreen::updateTop);
        connect(m, &BeaconPlaceModel::markerPlacedChanged, this, &BeaconPlaceScreen::refreshPicture);
        connect(m_controller, &BeaconHuntController::signalChanged, this, &BeaconPlaceScreen::updateTop);
        emit modelChanged();
    }
    show();
}

// Starts a showing, at most once until leave() runs; m_active keeps the two paired.
void BeaconPlaceScreen::show()
{
    if (m_active || !m_model || !m_controller)
        return;
    m_active = true;
    // Peaks gathered for placement in an earlier showing must not carry over into this one.
    m_controller->clearPlacePeak();
    // The tracker writes its pose from the camera's queue; `pose()` reads it under its lock.
    m_controller->setArPose(
        [model = QPointer<BeaconPlaceModel>(m_model.get())]() -> std::optional<ARAssistTracker::Pose> {
            return model ? model->tracker().pose() : std::nullopt;
        });
    m_model->setPositionSource([controller = m_controller]() -> std::optional<PositionSnapshot> {
        return controller ? controller->position() : std::nullopt;
    });
    m_model->setViewActive(true);
    m_model->start();
    updateTop();
    updateCard();
    schedulePicture();
}

// Does nothing unless show() ran, so hiding the screen and then destroying it cleans up once.
// Draft and result are left as they are.
void BeaconPlaceScreen::leave()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_pictureTimer && m_clock)
        m_clock->cancel(m_pictureTimer);
    m_pictureTimer = 0;
    // An empty function takes the pose source away before the model is stopped.
    if (m_controller)
        m_controller->setArPose({});
    if (m_model) {
        m_model->setViewActive(false);
        m_model->hideMarker();
        m_model->stop();
    }
}

// Each call arms one shot, and the callback arms the next, which makes the repeat. The id is set
// to 0 as the shot fires, so leave() cancels only a timer still pending.
void BeaconPlaceScreen::schedulePicture()
{
    if (!m_clock)
        return;
    m_pictureTimer = m_clock->callAfter(kPictureInterval, [this] {
        m_pictureTimer = 0;
        refreshPicture();
        schedulePicture();
    });
}

// Signals only when there is a new frame's image or the marker map differs, so a still scene does
// not cause redraws. The session needs no check: the model is made only after it.
void BeaconPlaceScreen::refreshPicture()
{
    if (!m_model)
        return;
    const std::optional<ArFrame> frame = m_session->currentFrame();
    bool changed = false;
    // Only a new frame's picture counts; it is drawn when someone reads it.
    if (frame && frame->image && frame->timestamp != m_pictureTime) {
        m_pictureTime = frame->timestamp;
        // Replaces an image maker nobody has run yet, so skipped frames cost no decoding.
        m_pendingPicture = frame->image;
        changed = true;
    }
    QVariantMap marker;
    std::optional<QPointF> at;
    double radius = 0;
    if (frame && m_model->markerPlaced()) {
        at = projectToImage(*frame, m_model->markerWorld());
        // The marker is a small sphere: its disc shrinks with the distance.
        const double range = double((m_model->markerWorld() - frame->position()).length());
        // Pinhole scaling: with fx = 1500 px and a range of 2 m the radius is 1500 * 0.04 / 2 = 30
        // px. The 0.05 m floor avoids dividing by zero when the camera is at the marker.
        radius = double(frame->intrinsics.fx) * kMarkerRadiusM / std::max(range, 0.05);
        if (!std::isfinite(radius))
            at.reset();
    }
    put(marker, "shown", at.has_value());
    put(marker, "x", at ? at->x() : 0.0);
    put(marker, "y", at ? at->y() : 0.0);
    put(marker, "radius", at ? radius : 0.0);
    if (marker != m_marker) {
        m_marker = std::move(marker);
        changed = true;
    }
    if (changed)
        emit pictureChanged();
}

// Logically const: the first read after a new frame runs the stored maker, and later reads return
// the kept image.
QImage BeaconPlaceScreen::picture() const
{
    if (m_pendingPicture) {
        // A recorded walk keeps a picture every so often: the last one stays until the next.
        if (QImage image = std::exchange(m_pendingPicture, {})(); !image.isNull())
            m_picture = std::move(image);
    }
    return m_picture;
}

// Works without a controller, item or model, giving an empty title and "not heard". The comparison
// at the end matters because signal changes can arrive without altering the shown text.
void BeaconPlaceScreen::updateTop()
{
    QVariantMap top;
    const std::optional<double> ema = m_controller ? m_controller->hotCold().ema : std::nullopt;
    const PlaceHeat heat = placeHeat(ema);
    put(top, "title", m_item ? huntText("Place %1").arg(m_item->key) : QString());
    put(top, "signalText", placeSignalText(ema));
    put(top, "trackingText", placeTrackingText(m_model ? m_model->trackingState() : QString()));
    put(top, "heat", heat.heat);
    put(top, "lost", heat.lost);
    if (top == m_top)
        return;
    m_top = std::move(top);
    emit topChanged();
}

void BeaconPlaceScreen::updateCard()
{
    QVariantMap card;
    const BeaconPlaceModel *m = m_model.get();
    const qsizetype anchors = m ? m->anchors().size() : 0;
    QVariantList chips;
    // Two chips are always listed. Without a model the count is 0, so `filled` is false and `m` is
    // not dereferenced.
    for (qsizetype n = 0; n < 2; ++n) {
        const bool filled = n < anchors;
        chips.append(QVariantMap { { QStringLiteral("filled"), filled },
            { QStringLiteral("label"),
                filled ? m->anchors().at(n).label : huntText("Anchor %1").arg(n + 1) } });
    }
    const std::optional<BeaconPlaceModel::Hit> hit = m ? m->hit() : std::nullopt;
    PlaceStepInputs step;
    step.trackingState = m ? m->trackingState() : QString();
    step.anchors = anchors;
    step.lastPlate = m ? m->lastPlate() : std::nullopt;
    step.firstAnchorLabel = anchors > 0 ? m->anchors().first().label : QString();
    step.aligned = m && m->alignment().has_value();
    step.hit = hit.has_value();
    put(card, "floorNotice", m && !m->levelId());
    put(card, "chips", chips);
    // The chips cover two anchors, so three anchors show "+1".
    put(card, "extraAnchors", anchors > 2 ? QStringLiteral("+%1").arg(anchors - 2) : QString());
    put(card, "badge", hit ? placeHitBadge(hit->method, hit->rangeM) : QString());
    put(card, "tint", placeCrosshairTint(hit ? std::optional(hit->method) : std::nullopt));
    put(card, "instruction", m ? placeStepText(step) : QString());
    put(card, "note", m && m->note() ? *m->note() : QString());
    put(card, "canPlace", m && m->canPlace());
    if (card == m_card)
        return;
    m_card = std::move(card);
    emit cardChanged();
}

QVariantMap BeaconPlaceScreen::review() const
{
    QVariantMap review;
    if (!m_draft)
        return review;
    QVariantList rows;
    for (const PlaceReviewRow &row : placeReviewRows(*m_draft))
        rows.append(
            QVariantMap { { QStringLiteral("label"), row.label }, { QStringLiteral("value"), row.value } });
    put(review, "title", placeReviewTitle(m_draft->key));
    put(review, "rows", rows);
    return review;
}

// Depends on the result alone; the sheet itself stays open through the draft, which is kept beside
// the answer.
QVariantMap BeaconPlaceScreen::verdict() const
{
    QVariantMap verdict;
    if (!m_result)
        return verdict;
    const PlaceVerdictHeading heading = placeVerdictHeading(m_result->valid, m_result->status);
    QStringList awards;
    for (const BeaconPointAwardDTO &award : m_result->points)
        awards.append(huntAwardText(award));
    put(verdict, "title", heading.title);
    put(verdict, "symbol", heading.symbol);
    put(verdict, "valid", m_result->valid);
    put(verdict, "message", m_result->message);
    put(verdict, "awards", awards);
    return verdict;
}

void BeaconPlaceScreen::setShowDoors(bool show)
{
    if (m_showDoors == show)
        return;
    m_showDoors = show;
    emit showDoorsChanged();
}

// An open draft blocks a second one, so a double tap cannot replace the placement under review.
void BeaconPlaceScreen::placeHere()
{
    if (!m_model || !m_controller || !m_item || m_draft)
        return;
    BeaconPlaceModel::HuntContext hunt;
    // The peak's pose is passed only when there is a peak; otherwise the context keeps its
    // default.
    if (m_controller->placePeak())
        hunt.placePeak = m_controller->placePeak()->pose;
    hunt.placePeakRssi = m_controller->placePeakRssi();
    hunt.peakRssi = m_controller->peakRssi();
    hunt.peakSnapshot = m_controller->peakSnapshot();
    hunt.sessionId = m_controller->sessionId();
    std::optional<BeaconPlacement> placement = m_model->makePlacement(m_item->key, hunt);
    if (!placement)
        return;
    m_draft = std::move(placement);
    emit sheetChanged();
    // Brings the marker up to date now instead of at the next 0.1 s tick.
    refreshPicture();
}

// The marker is hidden even when there is no draft or answer, but sheetChanged is sent only if
// something was dropped.
void BeaconPlaceScreen::clearPlacement()
{
    if (m_model)
        m_model->hideMarker();
    if (!m_draft && !m_result)
        return;
    m_draft.reset();
    m_result.reset();
    emit sheetChanged();
}

// Works only before an answer; once there is one, tryAgain is the way back to aiming.
void BeaconPlaceScreen::retake()
{
    if (m_sending || m_result)
        return;
    clearPlacement();
}

void BeaconPlaceScreen::tryAgain()
{
    if (m_sending)
        return;
    clearPlacement();
}

void BeaconPlaceScreen::dismissSheet()
{
    // A swipe cannot end a submission under way; any other closes the sheet like "Try again".
    if (m_sending)
        return;
    clearPlacement();
}

// Leaves the marker alone, unlike clearPlacement; leave() hides it when the presenter stops
// showing the screen.
void BeaconPlaceScreen::done()
{
    if (m_sending)
        return;
    if (m_draft || m_result) {
        m_draft.reset();
        m_result.reset();
        emit sheetChanged();
    }
    emit closeRequested();
}

void BeaconPlaceScreen::submit()
{
    detach(send(), "camera beacon placement");
}

// One submission at a time, and none after an answer until the sheet is cleared. While sending,
// the slots that clear the draft refuse to act.
QCoro::Task<> BeaconPlaceScreen::send()
{
    if (m_sending || !m_draft || m_result || !m_controller)
        co_return;
    // The copy lives in the coroutine, so it stays valid across the wait even if the screen and
    // its draft are destroyed.
    const BeaconPlacement placement = *m_draft;
    setSending(true);
    QPointer<BeaconPlaceScreen> self(this);
    // The controller outlives the screen; the answer lands here only while the screen is there.
    BeaconHuntController::PlacementResult result = co_await m_controller->submitPlacement(placement);
    // No member may be touched before this check, since the screen can go away during the wait.
    if (!self)
        co_return;
    // The result is stored before sending ends; the other way round, there would be a moment with
    // a draft, no answer and nothing sending, in which a second submit would pass.
    m_result = std::move(result);
    emit sheetChanged();
    setSending(false);
    if (m_feedback)
        m_feedback->notify(m_result->valid ? NotificationType::Success : NotificationType::Error);
}

void BeaconPlaceScreen::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    emit sendingChanged();
}

// The position is taken once, when the sheet is made, so later movement does not reach this sheet.
BeaconKnownPointModel *BeaconPlaceScreen::makeDoorSheet(QObject *owner)
{
    if (!m_model)
        return nullptr;
    const std::optional<PositionSnapshot> near = m_controller ? m_controller->position() : std::nullopt;
    auto *sheet = new BeaconKnownPointModel(m_model.get(), near, owner);
    // The sheet only asks to be closed; clearing showDoors here is what tells QML to take it down.
    connect(sheet, &BeaconKnownPointModel::doneRequested, this, [this] { setShowDoors(false); });
    sheet->search();
    return sheet;
}

} // namespace qvn

#include "moc_beaconplacescreen.cpp"
