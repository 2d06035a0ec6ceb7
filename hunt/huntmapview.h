// SPDX-License-Identifier: MIT
#pragma once

#include "hunt/beaconhuntscreen.h"
#include "hunt/beaconmanualplacemodel.h"
#include "hunt/huntmapcontent.h"
#include "platform/map/basemap.h"
#include "platform/map/mapannotation.h"
#include "platform/map/mapcoordinate.h"
#include "platform/map/mapoverlay.h"
#include "ui/apppalette.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

namespace map {
class BaseMapLoader;
class MapView;
} // namespace map

/// The hunt's map on the app's map view: the offline base map without points of interest,
/// "You" and one disc per beacon (18 pt with a 3 pt white ring when selected, else 11 pt with
/// 1.5 pt; dimmed to 45 % on another floor), and the selected hint's circle as a 64-point
/// polygon. Markers keep their annotation across updates: a move only moves it, a change of
/// look redraws only that one, and each look is drawn once.
///
/// Two uses. With `hunt`, it shows the hunt page's content; a marker tap selects its beacon.
/// With `placement`, it shows "You" and the pin; a map tap sets the pin; the camera starts on
/// the position or the beacon's hint with 120 m of ground filling the map's height.
/// The automatic camera frames the content (`MapRegionFit`) after every change until the user
/// first moves the map; from then on the camera is the user's.
///
/// Colours: the tint names of the content read through `palette` (its look also picks the base
/// map's colours); without one a fixed light set. Main thread. Needs an OpenGL scene graph,
/// like the map view it holds; screens drawn by the software renderer use a plain stand-in.
class HuntMapView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qvn::BeaconHuntScreen *hunt READ hunt WRITE setHunt NOTIFY huntChanged)
    Q_PROPERTY(
        qvn::BeaconManualPlaceModel *placement READ placement WRITE setPlacement NOTIFY placementChanged)
    /// The app's palette (`AppPalette`); anything else counts as none.
    Q_PROPERTY(QObject *palette READ paletteObject WRITE setPaletteObject NOTIFY paletteChanged)
    /// Where the base map lives ("/planet" is added); empty: plain ground.
    Q_PROPERTY(QUrl tileBaseURL READ tileBaseURL WRITE setTileBaseURL NOTIFY tileBaseURLChanged)
    /// Whether the camera still frames the content by itself.
    Q_PROPERTY(bool automaticCamera READ automaticCamera NOTIFY automaticCameraChanged)

public:
    static constexpr int kCirclePoints = 64;
    static constexpr double kPlacementGroundM = 120;

    explicit HuntMapView(QQuickItem *parent = nullptr);
    ~HuntMapView() override;

    [[nodiscard]] BeaconHuntScreen *hunt() const { return m_hunt; }
    void setHunt(BeaconHuntScreen *hunt);
    [[nodiscard]] BeaconManualPlaceModel *placement() const { return m_placement; }
    void setPlacement(BeaconManualPlaceModel *placement);
    [[nodiscard]] AppPalette *palette() const { return m_palette; }
    void setPalette(AppPalette *palette);
    [[nodiscard]] QObject *paletteObject() const;
    void setPaletteObject(QObject *palette);
    [[nodiscard]] QUrl tileBaseURL() const { return m_tileBaseURL; }
    void setTileBaseURL(const QUrl &url);
    [[nodiscard]] bool automaticCamera() const { return m_automatic; }

    /// Shows `content` (what `hunt` gives; tests and benches call it straight).
    void setContent(const HuntMapContent &content);
    /// The pin and "You" of a placement map, and where its camera looks: `groundM` metres of
    /// ground around `cameraCentre` fill the map's height (until the user moves the map).
    void setPlacementContent(std::optional<map::MapCoordinate> you, std::optional<map::MapCoordinate> pin,
        map::MapCoordinate cameraCentre, double groundM);

    [[nodiscard]] map::MapView &mapView() const { return *m_view; }
    [[nodiscard]] std::optional<map::MapAnnotationId> markerAnnotation(const QString &key) const;
    [[nodiscard]] std::optional<map::MapAnnotationId> youAnnotation() const { return m_you; }
    [[nodiscard]] std::optional<map::MapAnnotationId> pinAnnotation() const { return m_pin; }
    /// The hint circle's overlay; none without a selected hint of positive radius.
    [[nodiscard]] std::optional<map::MapOverlayId> circleOverlay() const;
    /// Marker pictures drawn so far (one per look).
    [[nodiscard]] qsizetype picturesDrawn() const { return m_pictures.size(); }
    /// Whether the base map is on the view (false without a tile address and while it loads).
    [[nodiscard]] bool baseMapShown() const { return m_baseMap.has_value(); }

    /// `kCirclePoints` points `radiusM` metres around `centre` (flat earth), north first, clockwise.
    [[nodiscard]] static QList<map::MapCoordinate> circle(map::MapCoordinate centre, double radiusM);

signals:
    void huntChanged();
    void placementChanged();
    void paletteChanged();
    void tileBaseURLChanged();
    void automaticCameraChanged();
    /// A beacon's marker was tapped (the hunt has selected it).
    void markerTapped(const QString &key);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    struct Marker
    {
        map::MapAnnotationId id = 0;
        map::MapCoordinate coordinate;
        QString look;
    };

    void pullHunt();
    void pullPlacement();
    void redrawAll();
    void placeMarkers();
    void placeCircle();
    void setSingle(std::optional<map::MapAnnotationId> &id, std::optional<map::MapCoordinate> at,
        const QColor &color, double diameter, double ring, double z);
    void frame();
    void drawBaseMap();
    void loadBaseMap();
    [[nodiscard]] QColor tint(const QString &name) const;
    [[nodiscard]] const QImage &picture(const QColor &color, double diameter, double ring, double opacity);
    [[nodiscard]] map::MapAnnotation disc(
        map::MapCoordinate at, const QColor &color, double diameter, double ring, double opacity, double z);

    map::MapView *m_view = nullptr;
    QPointer<BeaconHuntScreen> m_hunt;
    QPointer<BeaconManualPlaceModel> m_placement;
    QPointer<AppPalette> m_palette;
    QUrl m_tileBaseURL;
    map::BaseMapLoader *m_loader = nullptr;
    std::optional<map::BaseMap> m_baseMap;
    QMetaObject::Connection m_huntConnection;
    QList<QMetaObject::Connection> m_placementConnections;
    QMetaObject::Connection m_paletteConnection;

    HuntMapContent m_content;
    QHash<QString, Marker> m_markers;
    std::optional<map::MapAnnotationId> m_you;
    std::optional<map::MapAnnotationId> m_pin;
    QList<map::MapOverlayId> m_circle;
    std::optional<map::MapCoordinate> m_placeYou;
    std::optional<map::MapCoordinate> m_placePin;
    map::MapCoordinate m_placeCentre;
    double m_placeGroundM = kPlacementGroundM;
    bool m_placementMode = false;
    bool m_automatic = true;
    QHash<QString, QImage> m_pictures;
};

} // namespace qvn
