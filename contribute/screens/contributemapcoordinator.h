// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/screens/walkmapcontent.h"
#include "guidance/compassfilter.h"
#include "map/navunitshape.h"
#include "map/styledocument.h"
#include "platform/location/locationmanager.h"
#include "platform/vectormap/vectormapdelegate.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class SystemPrefs;
class WalkMeView;
class WalkPulseView;

namespace vectormap {
class VectorMapView;
}

/// Drives the walk map (a `VectorMapView`) from what a walk screen hands in: the walk's lines,
/// stops, walker and ring (`WalkMapContent`), the floor's rooms, following and the overview. It
/// is the view's delegate.
///
/// - Style: one document per look (`StyleDocument::variantFor` of the parchment flag and `dark`);
///   a change of look reloads it. Nothing is written before the view reports the load; a load
///   forgets what was written, so everything is written again into the new style.
/// - Walk layers, once per loaded style: the sources "walk-done", "walk-later", "walk-cps"; the
///   lines "walk-done" (walked grey, 6 points) and "walk-later" (accent at 0.35, 3 points) below
///   the style's "route-casing" (on top without it); then on top, filtered on "state", the discs
///   "walk-cp-done", "walk-cp-todo", "walk-cp-soon", "walk-cp-next", the numbers
///   "walk-cp-n-soon", "walk-cp-n-next" and the next stop's label "walk-cp-label" above it.
/// - Writes: "units" only when the revision handed in differs from the one written; the walk's
///   sources ("route" = the leg to the next stop, "route-dim" emptied, "walk-done", "walk-later",
///   "walk-cps") only when the content differs from the content written.
/// - Walker and ring: a `WalkMeView` kept on `me` (accent dot while live, grey otherwise) and a
///   `WalkPulseView` on `next`, taken off without one and started again when it comes back.
/// - Compass: headings from a location manager of its own (true heading when known, else
///   magnetic) through a `CompassFilter` (45°, 0.25 s, 4 s); the cone shows with a heading or a
///   live position, turned by the heading (else the route's direction) less the map's direction.
/// - Camera: a new `overviewRequest` fits the overview's box (insets 50 top, 30 elsewhere; a box
///   of no size shows its point at the largest zoom) and wins over following; following keeps
///   the walker under a top inset of 0.38 of the height with the route pointing up, at zoom 18.8
///   or closer, and skips moves under 0.4 m and 3° unless following was just turned on. A user's
///   gesture ends following (`onUserMovedMap`). Zoom 15–21.5.
/// - Taps (with `tapEnabled` when the map is set): wait for the double-tap time, then
///   `onMapTap(lon, lat)`.
///
/// Non-finite camera values are never applied. Main thread.
class ContributeMapCoordinator : public QObject, public vectormap::VectorMapDelegate
{
    Q_OBJECT

public:
    static constexpr double kMinZoom = 15;
    static constexpr double kMaxZoom = 21.5;
    static constexpr double kFollowZoom = 18.8;
    static constexpr double kFollowTopInset = 0.38;

    /// What the screen hands in on every update.
    struct Inputs
    {
        std::optional<WalkMapContent> content;
        QList<NavUnitShape> units;
        int unitsRevision = 0;
        bool follow = false;
        int overviewRequest = 0;
        bool dark = false;
        bool parchment = false;
    };

    using StyleUrlFunction = std::function<QUrl(StyleDocument::Variant)>;

    /// `prefs` (Reduce Motion of the ring; may be null) and `headings` (may be empty: no
    /// compass) are not owned; `prefs` must outlive the coordinator.
    ContributeMapCoordinator(
        SystemPrefs *prefs, const LocationManagerFactory &headings, QObject *parent = nullptr);
    ~ContributeMapCoordinator() override;

    void setStyleUrlFunction(StyleUrlFunction function) { m_styleUrl = std::move(function); }

    /// Takes `map` (not owned) and makes it ready for `inputs`: delegate, style, zoom limits,
    /// the camera on `me` at zoom 18.8 along the route, taps waiting for a double tap when
    /// `tapEnabled`, compass updates started. Null detaches (and stops the compass).
    void setMap(vectormap::VectorMapView *map, const Inputs &inputs, bool tapEnabled);
    /// One pass with the screen's inputs.
    void update(const Inputs &inputs);

    /// The user moved the map: the screen's following ends.
    std::function<void()> onUserMovedMap;
    /// A tap on the map, in degrees.
    std::function<void(double lon, double lat)> onMapTap;
    /// The rooms of this units revision are now in the map; -1 when a style starts loading
    /// (the map holds no rooms until the new style has taken them).
    std::function<void(int unitsRevision)> onUnitsShown;

    // ---- the view's delegate ----
    void didFinishLoadingStyle() override;
    void regionWillChange(std::uint32_t reasons, bool animated) override;
    void regionIsChanging() override;
    void regionDidChange(bool animated) override;
    void didTap(QPointF point) override;
    void didSelectAnnotation(map::MapAnnotationId) override { }

    // ---- state, for the hosting item and tests ----
    [[nodiscard]] StyleDocument::Variant variant() const { return m_variant; }
    [[nodiscard]] bool styleLoaded() const { return m_styleLoaded; }
    [[nodiscard]] WalkMeView *meView() const;
    [[nodiscard]] WalkPulseView *pulseView() const;
    [[nodiscard]] bool pulseOnMap() const { return m_pulseOnMap; }
    [[nodiscard]] std::optional<double> heading() const { return m_heading; }
    [[nodiscard]] LocationManager *headingManager() const { return m_headingManager.get(); }

private:
    struct CameraSpot
    {
        NavLonLat center;
        double bearing = 0;
    };

    void loadStyle();
    void syncMap(bool turnedOn, bool allowOverview);
    void installWalkLayers();
    void pushUnits();
    void pushContent();
    void updateWalkerAndRing();
    void refreshHeadingCone();
    void fitOverview();
    void followCamera(bool turnedOn);
    void headingReceived(const HeadingReading &reading);
    [[nodiscard]] QColor accent() const;

    SystemPrefs *m_prefs = nullptr;
    vectormap::VectorMapView *m_map = nullptr;
    StyleUrlFunction m_styleUrl;
    StyleDocument::Variant m_variant = StyleDocument::Variant::light;
    bool m_dark = false;
    bool m_styleLoaded = false;
    Inputs m_inputs;
    std::optional<WalkMapContent> m_pushedContent;
    std::optional<int> m_pushedUnitsRevision;
    bool m_follow = true;
    std::optional<CameraSpot> m_lastCamera;
    int m_lastOverview = 0;
    std::optional<double> m_heading;
    CompassFilter m_compass { 45, 0.25, 4 };
    std::unique_ptr<LocationManager> m_headingManager;
    QPointer<WalkMeView> m_meView;
    QPointer<WalkPulseView> m_pulseView;
    bool m_pulseOnMap = false;
};

} // namespace qvn
