// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/screens/arwalkchevronmodel.h"
#include "contribute/screens/arwalkplan.h"
#include "contribute/screens/contributescreen.h"
#include "platform/ar/arframe.h"
#include "platform/clock/clock.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuaternion>
#include <QRectF>
#include <QSizeF>
#include <QVector3D>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <vector>

namespace qvn {

class ContributeController;

/// The camera path view's state: the way to the next stop drawn into the walk camera's
/// picture as chevrons on the floor, and a ring, a pole and the stop's short name at the stop.
/// `ARWalkView.qml` draws it with Qt Quick 3D over the picture.
///
/// Every 0.2 s of the installed clock (`tick`), from the camera's current frame: the view's
/// camera follows the frame's pose and intrinsics; the floor height follows the horizontal
/// planes 0.7 to 2.2 m below the camera (`ARWalkPlan::floorAfter`); then, only while tracking
/// is normal and the walk has a camera fit and a stop on the walk's own floor, the chevrons,
/// the marker and the label are placed and `shown` turns on; otherwise `shown` turns off and
/// nothing else changes. Without a frame (or once the walk is gone) a tick changes nothing.
///
/// Frames: positions are in the camera session's AR frame (metres, y up); the picture is the
/// sensor's image turned a quarter clockwise, as an upright phone shows it, so the view's
/// camera is the frame's camera turned a quarter about its viewing axis, and its vertical field
/// of view comes from the sensor's focal length along its columns (`fx`: the picture's
/// vertical axis).
///
/// Nodes: chevron rows are only added and surplus rows hidden (`ARWalkChevronModel`); the label
/// text notifies only when it changes, so its text is laid out again only then; the label
/// turns to face the camera at every tick.
///
/// Main thread. Pending ticks hold the overlay weakly and are cancelled with it.
class ARWalkOverlay : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The walk's screen: its controller and its clock. Setting it starts the ticks.
    Q_PROPERTY(qvn::ContributeScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    /// The view's size in points (for the camera's field of view and the picture's place).
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY viewSizeChanged)
    /// Whether the picture is taken from each frame (drawing it costs; a view shows it).
    Q_PROPERTY(bool pictureWanted READ pictureWanted WRITE setPictureWanted NOTIFY pictureWantedChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QVector3D cameraPosition READ cameraPosition NOTIFY cameraChanged)
    Q_PROPERTY(QQuaternion cameraRotation READ cameraRotation NOTIFY cameraChanged)
    /// Vertical, degrees.
    Q_PROPERTY(double fieldOfView READ fieldOfView NOTIFY cameraChanged)
    /// The upright picture's rectangle in the view, points.
    Q_PROPERTY(QRectF pictureRect READ pictureRect NOTIFY cameraChanged)
    Q_PROPERTY(int pictureRevision READ pictureRevision NOTIFY pictureChanged)
    Q_PROPERTY(QAbstractItemModel *chevrons READ chevronModel CONSTANT)
    Q_PROPERTY(QVector3D targetPosition READ targetPosition NOTIFY targetChanged)
    Q_PROPERTY(QString labelText READ labelText NOTIFY labelTextChanged)
    Q_PROPERTY(QQuaternion labelRotation READ labelRotation NOTIFY labelRotationChanged)

public:
    /// The stop walked to: map position (metres) and the text of its label.
    struct Stop
    {
        double x = 0;
        double y = 0;
        QString label;
    };
    /// What a tick reads; each may be called at every tick.
    struct Source
    {
        std::function<std::optional<ArFrame>()> frame;
        std::function<std::optional<ARMapAlignment>()> alignment;
        std::function<std::optional<Stop>()> stop;
        std::function<bool()> onMissionLevel;
        std::function<std::vector<RoutePoint>()> pathToNext;
    };

    static constexpr double kTickSeconds = 0.2;

    explicit ARWalkOverlay(QObject *parent = nullptr);
    ~ARWalkOverlay() override;

    /// A source over a walk controller, held weakly (a gone controller gives no frame); the
    /// label is `ARWalkPlan::stopLabel` of the stop.
    [[nodiscard]] static Source controllerSource(ContributeController *controller);
    /// Starts ticking on `clock` (not owned; it outlives the overlay) over `source`.
    void start(Source source, Clock &clock);
    /// One tick now (the clock's ticks call it).
    void tick();

    [[nodiscard]] ContributeScreen *screen() const { return m_screen; }
    void setScreen(ContributeScreen *screen);
    [[nodiscard]] QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(QSizeF size);
    [[nodiscard]] bool pictureWanted() const { return m_pictureWanted; }
    void setPictureWanted(bool wanted);

    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] QVector3D cameraPosition() const { return m_cameraPosition; }
    [[nodiscard]] QQuaternion cameraRotation() const { return m_cameraRotation; }
    [[nodiscard]] double fieldOfView() const { return m_fieldOfView; }
    [[nodiscard]] QRectF pictureRect() const { return m_pictureRect; }
    [[nodiscard]] int pictureRevision() const { return m_pictureRevision; }
    /// The latest picture, as the sensor lies (turn it a quarter clockwise to see it upright).
    [[nodiscard]] const QImage &picture() const { return m_picture; }
    [[nodiscard]] ARWalkChevronModel *chevronModel() { return &m_chevrons; }
    [[nodiscard]] const ARWalkChevronModel &chevrons() const { return m_chevrons; }
    [[nodiscard]] QVector3D targetPosition() const { return m_targetPosition; }
    [[nodiscard]] QString labelText() const { return m_labelText; }
    [[nodiscard]] QQuaternion labelRotation() const { return m_labelRotation; }
    /// The smoothed floor height (AR y); none until a plane was found.
    [[nodiscard]] std::optional<double> floorY() const { return m_floorY; }

    /// The view camera's turn for a frame: the frame's camera turned a quarter about its
    /// viewing axis, so the upright picture's right and up are the view's.
    [[nodiscard]] static QQuaternion viewRotation(const ArFrame &frame);

signals:
    void screenChanged();
    void viewSizeChanged();
    void pictureWantedChanged();
    void shownChanged();
    void cameraChanged();
    void pictureChanged();
    void targetChanged();
    void labelTextChanged();
    void labelRotationChanged();

private:
    void schedule();
    void followCamera(const ArFrame &frame);
    void fitCamera();
    void setShown(bool shown);
    void setTarget(QVector3D position);
    void setLabel(const QString &text);
    void setLabelRotation(QQuaternion rotation);

    QPointer<ContributeScreen> m_screen;
    Source m_source;
    Clock *m_clock = nullptr;
    Clock::Token m_tick = 0;
    bool m_ticking = false;
    QSizeF m_viewSize;
    bool m_pictureWanted = false;

    bool m_shown = false;
    std::optional<double> m_floorY;
    QVector3D m_cameraPosition;
    QQuaternion m_cameraRotation;
    double m_fieldOfView = 60;
    QRectF m_pictureRect;
    /// The frame's upright picture size, principal point and vertical focal length, pixels.
    QSizeF m_uprightSize;
    QPointF m_uprightPrincipal;
    double m_verticalFocal = 0;
    QImage m_picture;
    int m_pictureRevision = 0;
    ARWalkChevronModel m_chevrons;
    QVector3D m_targetPosition;
    QString m_labelText;
    QQuaternion m_labelRotation;
};

} // namespace qvn
