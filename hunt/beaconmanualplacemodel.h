// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/positionsnapshot.h"
#include "hunt/beaconhuntcontroller.h"
#include "hunt/engine/beaconhuntrecords.h"
#include "hunt/engine/beaconplacement.h"
#include "positioning/localframe.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

/// A point on the map, degrees.
struct HuntCoordinate
{
    double lat = 0;
    double lon = 0;
    friend bool operator==(const HuntCoordinate &, const HuntCoordinate &) = default;
};

/// Where the placement map first looks: at the position, else at the beacon's hint, else the
/// map frames its content by itself (`automatic`).
struct HuntPlaceCamera
{
    enum class Mode { automatic, position, hint };
    Mode mode = Mode::automatic;
    HuntCoordinate centre;
};

/// What a manual placement is built from, besides the pin and the height.
struct ManualPlacementInputs
{
    BeaconHuntItemDTO item;
    std::optional<PositionSnapshot> position;
    std::optional<double> peakRssi;
    std::optional<PositionSnapshot> peakSnapshot;
    QString sessionId;
};

/// Metres between two points on a flat earth (north 111,132 m a degree, east 111,320 m a
/// degree times the cosine of their mean latitude).
[[nodiscard]] double huntFlatDistanceM(const HuntCoordinate &a, const HuntCoordinate &b);

/// The placement for a pin: the level is the position's, else the beacon's (none without
/// either); the distance to the peak is measured to the peak's snapshot when it is on that
/// level, else to the position, else absent; x/y in `frame`; height `z`; the building from the
/// level (its second piece when it has three).
[[nodiscard]] std::optional<BeaconPlacement> manualPlacement(
    const HuntCoordinate &pin, double heightM, const ManualPlacementInputs &inputs, const LocalFrame &frame);

/// The camera the placement map starts with.
[[nodiscard]] HuntPlaceCamera manualPlaceCamera(
    const std::optional<PositionSnapshot> &position, const BeaconHuntItemDTO &item);

/// The map placement sheet's model: the tapped pin, the height above the floor (0…6 m by
/// 0.5 m, from 2.5 m), whether a submission is in flight and the last answer.
///
/// "Submit" builds the placement with `manualPlacement` in the campus frame
/// (`LocalFrame::campusDefault()`) and hands it to the controller; a valid answer turns the
/// button into "Done", which asks to close (`closeRequested`) without sending again. Server
/// texts are plain strings. Main thread. The controller is not owned; the model may be
/// deleted while its submission runs: the request completes in the controller, the answer
/// touches nothing here.
class BeaconManualPlaceModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the hunt screen.")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(bool hasPin READ hasPin NOTIFY pinChanged)
    Q_PROPERTY(double pinLat READ pinLat NOTIFY pinChanged)
    Q_PROPERTY(double pinLon READ pinLon NOTIFY pinChanged)
    Q_PROPERTY(double height READ height NOTIFY heightChanged)
    Q_PROPERTY(QString heightText READ heightText NOTIFY heightChanged)
    Q_PROPERTY(bool canRaise READ canRaise NOTIFY heightChanged)
    Q_PROPERTY(bool canLower READ canLower NOTIFY heightChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY resultChanged)
    Q_PROPERTY(QString message READ message NOTIFY resultChanged)
    Q_PROPERTY(QStringList awardLines READ awardLines NOTIFY resultChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY resultChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
    /// The map's ground, in metres from the centre the camera took when the sheet appeared.
    Q_PROPERTY(double pinEastM READ pinEastM NOTIFY pinChanged)
    Q_PROPERTY(double pinNorthM READ pinNorthM NOTIFY pinChanged)
    Q_PROPERTY(bool hasYou READ hasYou NOTIFY youChanged)
    Q_PROPERTY(double youEastM READ youEastM NOTIFY youChanged)
    Q_PROPERTY(double youNorthM READ youNorthM NOTIFY youChanged)

public:
    static constexpr double kMinHeight = 0;
    static constexpr double kMaxHeight = 6;
    static constexpr double kHeightStep = 0.5;

    BeaconManualPlaceModel(
        BeaconHuntController *controller, BeaconHuntItemDTO item, QObject *parent = nullptr);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString key() const { return m_item.key; }
    [[nodiscard]] bool hasPin() const { return m_pin.has_value(); }
    [[nodiscard]] double pinLat() const { return m_pin ? m_pin->lat : 0; }
    [[nodiscard]] double pinLon() const { return m_pin ? m_pin->lon : 0; }
    [[nodiscard]] double height() const { return m_height; }
    [[nodiscard]] QString heightText() const;
    [[nodiscard]] bool canRaise() const { return m_height < kMaxHeight; }
    [[nodiscard]] bool canLower() const { return m_height > kMinHeight; }
    [[nodiscard]] bool sending() const { return m_sending; }
    [[nodiscard]] bool hasResult() const { return m_result.has_value(); }
    [[nodiscard]] bool valid() const { return m_result && m_result->valid; }
    [[nodiscard]] QString message() const { return m_result ? m_result->message : QString(); }
    [[nodiscard]] QStringList awardLines() const;
    [[nodiscard]] QString buttonText() const;
    [[nodiscard]] bool canSubmit() const;
    /// The camera the map starts with, read once when the sheet appears.
    [[nodiscard]] HuntPlaceCamera camera() const;

    [[nodiscard]] std::optional<HuntCoordinate> pin() const { return m_pin; }
    /// The user's position now; none without one.
    [[nodiscard]] std::optional<HuntCoordinate> you() const;
    /// Where the map's ground is measured from: the starting camera's centre, else the campus.
    [[nodiscard]] HuntCoordinate mapCentre() const { return m_centre; }

    [[nodiscard]] double pinEastM() const;
    [[nodiscard]] double pinNorthM() const;
    [[nodiscard]] bool hasYou() const;
    [[nodiscard]] double youEastM() const;
    [[nodiscard]] double youNorthM() const;

    /// A tap converted to a coordinate; replaces any earlier pin, keeps the last answer.
    Q_INVOKABLE void setPin(double lat, double lon);
    /// A tap `eastM`, `northM` metres from the map's centre.
    Q_INVOKABLE void tapAt(double eastM, double northM);
    Q_INVOKABLE void raise();
    Q_INVOKABLE void lower();
    /// "Done" after a valid answer asks to close; else sends when `canSubmit`.
    Q_INVOKABLE void submit();
    /// The same, for callers that wait for the answer.
    QCoro::Task<> send();

signals:
    void pinChanged();
    void heightChanged();
    void sendingChanged();
    void resultChanged();
    void canSubmitChanged();
    void closeRequested();
    void youChanged();

private:
    void setHeight(double height);
    void setSending(bool sending);
    [[nodiscard]] std::optional<BeaconPlacement> placement() const;

    QPointer<BeaconHuntController> m_controller;
    BeaconHuntItemDTO m_item;
    std::optional<HuntCoordinate> m_pin;
    double m_height = 2.5;
    bool m_sending = false;
    std::optional<BeaconHuntController::PlacementResult> m_result;
    bool m_canSubmit = false;
    HuntCoordinate m_centre; ///< where the camera looked when the sheet appeared
};

} // namespace qvn
