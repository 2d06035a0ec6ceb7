// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/ar/arassisttracker.h"
#include "contribute/records/positionsnapshot.h"
#include "hunt/beacondoorfinder.h"
#include "hunt/engine/beaconplacement.h"
#include "platform/ar/arframe.h"
#include "positioning/armapalignment.h"
#include "positioning/arroutealigner.h"
#include "positioning/chunkbuffer.h"
#include "positioning/localframe.h"

#include <QObject>
#include <QUuid>
#include <QVariant>
#include <QVector3D>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class ArSession;
class Clock;
class Feedback;
class TextRecognizer;

/// Pins the hunted beacon with the camera. Anchors pair the camera's AR position with a map
/// point (a door whose plate the camera read, or one the user picked); a rigid fit over them
/// carries the AR floor plane onto campus-frame metres. A probe every 0.3 s of the clock keeps
/// the world point under the view's centre (scene depth, else a ray on detected, then
/// estimated surfaces). With a fit and a hit the placement follows.
///
/// AR world points are metres, y up; one enters the fit as (x, −z). Map points are metres of
/// `LocalFrame::campusDefault()`.
///
/// Main thread; the tracker's pose is read under its lock. Owns its tracker, aligner, door
/// finder and record buffer; the session, clock, recogniser and feedback are not owned and
/// outlive the model. The probe and the plate handler never outlive it.
class BeaconPlaceModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList anchors READ anchorValues NOTIFY anchorsChanged)
    Q_PROPERTY(QString lastPlate READ lastPlateText NOTIFY lastPlateChanged)
    /// None, or {method: "lidar" | "surface", rangeM}.
    Q_PROPERTY(QVariant hit READ hitValue NOTIFY hitChanged)
    Q_PROPERTY(bool aligned READ aligned NOTIFY alignmentChanged)
    Q_PROPERTY(QString note READ noteText NOTIFY noteChanged)
    Q_PROPERTY(bool markerPlaced READ markerPlaced NOTIFY markerPlacedChanged)
    Q_PROPERTY(bool canPlace READ canPlace NOTIFY canPlaceChanged)
    /// The tracker's state text ("normal" while tracking is normal).
    Q_PROPERTY(QString trackingState READ trackingState NOTIFY trackingStateChanged)
    Q_PROPERTY(QString levelId READ levelIdText CONSTANT)

public:
    struct Anchor
    {
        QUuid id;
        QString label; ///< the room as read from the plate, or the picked door's room
        QString source; ///< "plate" or "known point"
    };

    struct Hit
    {
        QVector3D world; ///< AR world metres, y up
        BeaconPlacement::Method method = BeaconPlacement::Method::arkitPlane;
        double rangeM = 0; ///< from the camera

        friend bool operator==(const Hit &, const Hit &) = default;
    };

    struct Services
    {
        ArSession *session = nullptr;
        Clock *clock = nullptr;
        std::shared_ptr<const TextRecognizer> recognizer;
        Feedback *feedback = nullptr; ///< optional
        BeaconDoorFinder::Loader doors;
        QString defaultBuildingCode;
        QStringList campusBuildingCodes;
    };

    /// What a placement reads of the running hunt.
    struct HuntContext
    {
        /// The camera pose where the beacon was heard strongest during this placement.
        std::optional<ARAssistTracker::Pose> placePeak;
        std::optional<double> placePeakRssi;
        std::optional<double> peakRssi; ///< the hunt's strongest signal
        std::optional<PositionSnapshot> peakSnapshot; ///< where the hunt heard it
        QString sessionId;
    };

    using PositionSource = std::function<std::optional<PositionSnapshot>()>;

    static constexpr double kProbeInterval = 0.3;
    static constexpr double kMinConfidence = 0.4;
    static constexpr double kMaxTargetM = 25.0;
    static constexpr double kMinAnchorSpacingM = 1.0;

    /// `levelId`: the floor being placed on; none leaves every plate off the map.
    BeaconPlaceModel(Services services, std::optional<QString> levelId, QObject *parent = nullptr);
    ~BeaconPlaceModel() override;

    /// Starts tracking, plate reading, the floor's door load and the probe. Does nothing while
    /// started.
    void start();
    /// Stops all of it; what is shown stays.
    void stop();
    [[nodiscard]] bool started() const { return m_started; }

    /// A door plate read at frame time `t` (seconds since 1970).
    void handlePlate(const PlateOCR::Reading &reading, double t);
    /// A door the user stands at.
    Q_INVOKABLE void anchorKnownPoint(const qvn::BeaconDoorTarget &target);
    /// One probe: the fit for the current segment and the hit under the view's centre. Drops
    /// the tracker's records: the placement never uploads them.
    void probe();

    /// The proposed placement of beacon `key`; none without a fit, a hit or a level, or when
    /// the numbers are not finite. Shows the marker.
    [[nodiscard]] std::optional<BeaconPlacement> makePlacement(const QString &key, const HuntContext &hunt);
    /// Hides the marker (a placement discarded).
    Q_INVOKABLE void hideMarker();

    /// The hit of a frame: its depth at the centre, else rays on detected, then estimated
    /// surfaces of `session`. Non-finite numbers give none.
    [[nodiscard]] static std::optional<Hit> raycastHit(const ArSession &session, const ArFrame &frame);
    /// The median of up to nine depth samples around the depth map's centre (confident,
    /// 0.15 < d < 5 m; at least five), unprojected to the world; none otherwise.
    [[nodiscard]] static std::optional<QVector3D> lidarPoint(const ArFrame &frame, const ArSceneDepth &depth);
    /// The floor's height: the lowest horizontal plane 0.7 to 2.2 m below the camera, else
    /// 1.35 m below it.
    [[nodiscard]] static double floorHeight(const ArFrame &frame);
    /// 0.6 below three anchors, else 1 − rms/2 within 0.1…1.
    [[nodiscard]] static double alignmentQuality(const ARMapAlignment &alignment);
    /// The building codes the plate reader tries, longest first, without repeats.
    [[nodiscard]] static QStringList plateCodes(
        const QString &building, const QString &defaultCode, const QStringList &campusCodes);

    void setPositionSource(PositionSource source) { m_positionNow = std::move(source); }
    /// Whether the camera view shows; the probe waits for it.
    void setViewActive(bool active) { m_viewActive = active; }

    [[nodiscard]] const QList<Anchor> &anchors() const { return m_anchors; }
    [[nodiscard]] const std::optional<QString> &lastPlate() const { return m_lastPlate; }
    [[nodiscard]] const std::optional<Hit> &hit() const { return m_hit; }
    [[nodiscard]] const std::optional<ARMapAlignment> &alignment() const { return m_alignment; }
    [[nodiscard]] const std::optional<QString> &note() const { return m_note; }
    [[nodiscard]] bool markerPlaced() const { return m_markerPlaced; }
    /// Where the marker stands in the AR world while placed.
    [[nodiscard]] QVector3D markerWorld() const { return m_markerWorld; }
    [[nodiscard]] bool canPlace() const { return m_alignment && m_hit && m_levelId; }
    [[nodiscard]] QString trackingState() const { return m_tracker->state(); }
    [[nodiscard]] const std::optional<QString> &levelId() const { return m_levelId; }

    [[nodiscard]] ARAssistTracker &tracker() const { return *m_tracker; }
    [[nodiscard]] BeaconDoorFinder &doors() const { return *m_doors; }
    [[nodiscard]] const ARRouteAligner &aligner() const { return m_aligner; }
    /// The tracker's record sink; emptied at every probe.
    [[nodiscard]] ChunkBuffer &buffer() { return m_buffer; }

    /// The notes, in the user's language; a plate's room text stays as it was read.
    [[nodiscard]] static QString notTrackingNote();
    [[nodiscard]] static QString tooCloseNote();
    [[nodiscard]] static QString trackingLostNote();
    [[nodiscard]] static QString notOnMapNote(const QString &room);
    [[nodiscard]] static QString tooFarNote(const QString &room);

signals:
    void anchorsChanged();
    void lastPlateChanged();
    void hitChanged();
    void alignmentChanged();
    void noteChanged();
    void markerPlacedChanged();
    void canPlaceChanged();
    void trackingStateChanged();

private:
    /// The pose's segment starts the anchored rooms afresh.
    void enterSegment(int segment);
    /// Anchors the pose at a map point unless the last anchor lies less than 1 m away.
    bool addAnchor(const ARAssistTracker::Pose &pose, const NavLonLat &door, double t, const QString &key,
        const QString &label, const QString &source);
    void scheduleProbe();

    void setAnchors(QList<Anchor> anchors);
    void setLastPlate(const std::optional<QString> &plate);
    void setHit(const std::optional<Hit> &hit);
    void setAlignment(const std::optional<ARMapAlignment> &alignment);
    void setNote(const std::optional<QString> &note);
    void setMarkerPlaced(bool placed);
    void updateCanPlace(bool before);

    QVariantList anchorValues() const;
    QString lastPlateText() const { return m_lastPlate.value_or(QString()); }
    QVariant hitValue() const;
    bool aligned() const { return m_alignment.has_value(); }
    QString noteText() const { return m_note.value_or(QString()); }
    QString levelIdText() const { return m_levelId.value_or(QString()); }

    Services m_services;
    const std::optional<QString> m_levelId;
    const LocalFrame m_frame;
    ChunkBuffer m_buffer;
    std::unique_ptr<ARAssistTracker> m_tracker;
    std::unique_ptr<BeaconDoorFinder> m_doors;
    ARRouteAligner m_aligner;
    PositionSource m_positionNow;

    QList<Anchor> m_anchors;
    std::optional<QString> m_lastPlate;
    std::optional<Hit> m_hit;
    std::optional<ARMapAlignment> m_alignment;
    std::optional<QString> m_note;
    bool m_markerPlaced = false;
    QVector3D m_markerWorld;

    QSet<QString> m_anchoredRooms;
    int m_anchorSegment = -1;
    bool m_started = false;
    bool m_viewActive = false;
    quint64 m_probeTimer = 0;
};

} // namespace qvn

Q_DECLARE_METATYPE(qvn::BeaconDoorTarget)
