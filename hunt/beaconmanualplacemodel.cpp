// SPDX-License-Identifier: MIT
#include "hunt/beaconmanualplacemodel.h"

#include "core/async.h"
#include "hunt/engine/hunttext.h"
#include "hunt/huntmapcontent.h"
#include "hunt/huntscreenrules.h"

#include <cmath>
#include <numbers>

namespace qvn {

// Lets the user place a beacon by hand: a tap sets a pin, a height is chosen, and the two are
// joined with what the controller knows into a placement that is sent through it. Map offsets are
// metres from one centre chosen at construction, and taps are converted back to coordinates from
// the same centre. Submitting builds the placement, marks the model as sending, waits for the
// controller and stores the result; once that result is valid, submitting asks to close instead.
// The distance helper treats the ground as flat, which suits the short distances around a
// building.
double huntFlatDistanceM(const HuntCoordinate &a, const HuntCoordinate &b)
{
    const double north = (a.lat - b.lat) * 111132;
    // A degree of longitude shrinks with the cosine of the mean latitude: at 60 degrees it counts
    // as about 55,660 m instead of 111,320 m.
    const double east = (a.lon - b.lon) * 111320 * std::cos((a.lat + b.lat) / 2 * std::numbers::pi / 180);
    return std::sqrt(north * north + east * east);
}

std::optional<BeaconPlacement> manualPlacement(
    const HuntCoordinate &pin, double heightM, const ManualPlacementInputs &inputs, const LocalFrame &frame)
{
    // A known position decides the floor even when the item names another one; the item's level
    // serves only without a position.
    const std::optional<QString> level
        = inputs.position ? std::optional(inputs.position->levelId) : inputs.item.levelId;
    if (!level)
        return std::nullopt;
    BeaconPlacement placement;
    placement.key = inputs.item.key;
    placement.levelId = *level;
    placement.lon = pin.lon;
    placement.lat = pin.lat;
    // The frame takes longitude first, while HuntCoordinate is built latitude first, so the order
    // matters here.
    const auto [x, y] = frame.toXY(pin.lon, pin.lat);
    placement.x = x;
    placement.y = y;
    placement.z = heightM;
    placement.building = levelBuildingCode(level);
    placement.method = BeaconPlacement::Method::manual;
    placement.peakRssi = inputs.peakRssi;
    // The spot of the strongest reading counts only if it lies on the floor being placed;
    // otherwise the distance is taken from the current position. A pin 30 m north and 40 m east of
    // the chosen spot gives 50 m. With neither, the field is left unset here.
    if (inputs.peakSnapshot && inputs.peakSnapshot->levelId == *level)
        placement.distanceToPeakM
            = huntFlatDistanceM(pin, { inputs.peakSnapshot->lat, inputs.peakSnapshot->lon });
    else if (inputs.position)
        placement.distanceToPeakM = huntFlatDistanceM(pin, { inputs.position->lat, inputs.position->lon });
    placement.arAlignmentQuality = 0;
    placement.sessionId = inputs.sessionId;
    return placement;
}

HuntPlaceCamera manualPlaceCamera(
    const std::optional<PositionSnapshot> &position, const BeaconHuntItemDTO &item)
{
    // The user's position comes before the item's hint.
    if (position)
        return { HuntPlaceCamera::Mode::position, { position->lat, position->lon } };
    if (item.hint)
        return { HuntPlaceCamera::Mode::hint, { item.hint->lat, item.hint->lon } };
    return {};
}

BeaconManualPlaceModel::BeaconManualPlaceModel(
    BeaconHuntController *controller, BeaconHuntItemDTO item, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_item(std::move(item))
{
    // Submitting depends on the pin, the sending flag and the position, so the signals of all
    // three lead here. The cached value lets the change signal go out only when the answer flips.
    const auto update = [this] {
        const bool can = canSubmit();
        if (can == m_canSubmit)
            return;
        m_canSubmit = can;
        emit canSubmitChanged();
    };
    connect(this, &BeaconManualPlaceModel::pinChanged, this, update);
    connect(this, &BeaconManualPlaceModel::sendingChanged, this, update);
    if (controller) {
        connect(controller, &BeaconHuntController::positionChanged, this, update);
        connect(
            controller, &BeaconHuntController::positionChanged, this, &BeaconManualPlaceModel::youChanged);
    }
    // Set before any signal can arrive, so the first update compares against the real starting
    // state.
    m_canSubmit = canSubmit();
    const HuntPlaceCamera start = camera();
    // The automatic camera carries no point to measure from, so the campus origin becomes the
    // centre. Pin and user offsets and taps all use this point; moving it in one place alone would
    // shift the pin away from the tap.
    if (start.mode == HuntPlaceCamera::Mode::automatic) {
        const LocalFrame campus = LocalFrame::campusDefault();
        m_centre = { campus.originLat, campus.originLon };
    } else {
        m_centre = start.centre;
    }
}

double BeaconManualPlaceModel::pinEastM() const
{
    // Zero is also the offset of a pin exactly on the centre, so it does not by itself mean that
    // no pin is set.
    return m_pin ? huntOffsetM(m_centre.lat, m_centre.lon, m_pin->lat, m_pin->lon).first : 0;
}

double BeaconManualPlaceModel::pinNorthM() const
{
    return m_pin ? huntOffsetM(m_centre.lat, m_centre.lon, m_pin->lat, m_pin->lon).second : 0;
}

std::optional<HuntCoordinate> BeaconManualPlaceModel::you() const
{
    if (!hasYou())
        return std::nullopt;
    const PositionSnapshot &p = *m_controller->position();
    return HuntCoordinate { p.lat, p.lon };
}

bool BeaconManualPlaceModel::hasYou() const
{
    // The user's offsets rely on this check before they dereference the controller's position.
    return m_controller && m_controller->position();
}

double BeaconManualPlaceModel::youEastM() const
{
    if (!hasYou())
        return 0;
    const PositionSnapshot &p = *m_controller->position();
    return huntOffsetM(m_centre.lat, m_centre.lon, p.lat, p.lon).first;
}

double BeaconManualPlaceModel::youNorthM() const
{
    if (!hasYou())
        return 0;
    const PositionSnapshot &p = *m_controller->position();
    return huntOffsetM(m_centre.lat, m_centre.lon, p.lat, p.lon).second;
}

void BeaconManualPlaceModel::tapAt(double eastM, double northM)
{
    if (!std::isfinite(eastM) || !std::isfinite(northM))
        return;
    const auto [lat, lon] = huntPointAt(m_centre.lat, m_centre.lon, eastM, northM);
    setPin(lat, lon);
}

QString BeaconManualPlaceModel::title() const
{
    return huntText("Place %1").arg(m_item.key);
}

QString BeaconManualPlaceModel::heightText() const
{
    return huntText("%1 m").arg(m_height, 0, 'f', 1);
}

QStringList BeaconManualPlaceModel::awardLines() const
{
    QStringList lines;
    if (m_result) {
        for (const BeaconPointAwardDTO &award : m_result->points)
            lines.append(huntAwardText(award));
    }
    return lines;
}

QString BeaconManualPlaceModel::buttonText() const
{
    return valid() ? huntText("Done") : huntText("Submit");
}

bool BeaconManualPlaceModel::canSubmit() const
{
    // These are the same two sources from which manualPlacement takes the floor, so the button is
    // not enabled when no floor could be found.
    const bool knowsLevel = (m_controller && m_controller->position()) || m_item.levelId;
    return m_pin && !m_sending && knowsLevel;
}

HuntPlaceCamera BeaconManualPlaceModel::camera() const
{
    return manualPlaceCamera(m_controller ? m_controller->position() : std::nullopt, m_item);
}

void BeaconManualPlaceModel::setPin(double lat, double lon)
{
    if (!std::isfinite(lat) || !std::isfinite(lon))
        return;
    const HuntCoordinate pin { lat, lon };
    if (m_pin == pin)
        return;
    m_pin = pin;
    emit pinChanged();
}

void BeaconManualPlaceModel::raise()
{
    // At the limit the clamped value equals the current height, so setHeight sends no signal.
    setHeight(std::min(kMaxHeight, m_height + kHeightStep));
}

void BeaconManualPlaceModel::lower()
{
    setHeight(std::max(kMinHeight, m_height - kHeightStep));
}

void BeaconManualPlaceModel::setHeight(double height)
{
    if (height == m_height)
        return;
    m_height = height;
    emit heightChanged();
}

void BeaconManualPlaceModel::setSending(bool sending)
{
    if (sending == m_sending)
        return;
    m_sending = sending;
    emit sendingChanged();
}

std::optional<BeaconPlacement> BeaconManualPlaceModel::placement() const
{
    if (!m_pin || !m_controller)
        return std::nullopt;
    // Read from the controller at the moment of the call, so the placement reflects the latest
    // position and peak, not those from when the sheet opened.
    const ManualPlacementInputs inputs { m_item, m_controller->position(), m_controller->peakRssi(),
        m_controller->peakSnapshot(), m_controller->sessionId() };
    return manualPlacement(*m_pin, m_height, inputs, LocalFrame::campusDefault());
}

void BeaconManualPlaceModel::submit()
{
    if (valid()) {
        emit closeRequested();
        return;
    }
    detach(send(), "manual beacon placement");
}

QCoro::Task<> BeaconManualPlaceModel::send()
{
    if (valid() || m_sending)
        co_return;
    // Built before the sending flag is raised, so a missing pin, controller or floor cannot leave
    // the model stuck as sending.
    const auto built = placement();
    if (!built)
        co_return;
    // Raised before the wait, this makes a second submit return at the check above and disables
    // the button through sendingChanged.
    setSending(true);
    QPointer<BeaconManualPlaceModel> self(this);
    // The controller lives on while the sheet may close; its answer lands here only if the
    // sheet is still there.
    auto result = co_await m_controller->submitPlacement(*built);
    if (!self)
        co_return;
    // The result is stored and announced before sending ends, so listeners to sendingChanged
    // already see the outcome.
    m_result = std::move(result);
    emit resultChanged();
    setSending(false);
}

} // namespace qvn

#include "moc_beaconmanualplacemodel.cpp"
