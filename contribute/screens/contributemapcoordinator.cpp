// SPDX-License-Identifier: MIT
#include "contribute/screens/contributemapcoordinator.h"

#include "contribute/screens/walkmapsources.h"
#include "core/appconfig.h"
#include "map/cameracommandgate.h"
#include "map/walkmeview.h"
#include "map/walkpulseview.h"
#include "platform/vectormap/vectormapview.h"
#include "ui/themecolor.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvn {

namespace {

// Walk sources and the style's own the walk writes into.
const QString kDone = QStringLiteral("walk-done");
const QString kLater = QStringLiteral("walk-later");
// The presence of this source is also how installWalkLayers() tells that the current style already
// has the walk's layers.
const QString kStops = QStringLiteral("walk-cps");
const QString kRoute = QStringLiteral("route");
const QString kRouteDim = QStringLiteral("route-dim");
const QString kUnits = QStringLiteral("units");
// Looked up before use, as a style may lack it; it marks where the walked and later lines go in
// the layer order.
const QString kRouteCasing = QStringLiteral("route-casing");

// followCamera() holds still while the walker has moved less than this and the route has turned
// less than kStillDegrees since its last command.
constexpr double kStillMetres = 0.4;
constexpr double kStillDegrees = 3;
// A box this small in degrees (about a centimetre) is a point: fitting it would ask for a zoom
// without end.
constexpr double kPointBoxDegrees = 1e-7;

QString hex(const QColor &color)
{
    return ThemeColor::hexString(color);
}

// Builds ["==", ["get", "state"], state], so one stops source can feed a separate layer for each
// state.
QJsonArray stateFilter(const QString &state)
{
    return QJsonArray { QStringLiteral("=="), QJsonArray { QStringLiteral("get"), QStringLiteral("state") },
        state };
}

// The id names both the layer and its source, so a source of that name has to be added first.
// Opacity is written only below 1, the style's default.
QJsonObject lineLayer(const QString &id, const QColor &color, double width, double opacity)
{
    QJsonObject paint { { QStringLiteral("line-color"), hex(color) },
        { QStringLiteral("line-width"), width } };
    if (opacity < 1)
        paint.insert(QStringLiteral("line-opacity"), opacity);
    return { { QStringLiteral("id"), id }, { QStringLiteral("type"), QStringLiteral("line") },
        { QStringLiteral("source"), id },
        { QStringLiteral("layout"),
            QJsonObject { { QStringLiteral("line-cap"), QStringLiteral("round") },
                { QStringLiteral("line-join"), QStringLiteral("round") } } },
        { QStringLiteral("paint"), paint } };
}

QJsonObject discLayer(
    const QString &state, double radius, const QColor &fill, const QColor &stroke, double strokeWidth)
{
    return { { QStringLiteral("id"), QStringLiteral("walk-cp-") + state },
        { QStringLiteral("type"), QStringLiteral("circle") }, { QStringLiteral("source"), kStops },
        { QStringLiteral("filter"), stateFilter(state) },
        { QStringLiteral("paint"),
            QJsonObject { { QStringLiteral("circle-radius"), radius },
                { QStringLiteral("circle-color"), hex(fill) },
                { QStringLiteral("circle-stroke-color"), hex(stroke) },
                { QStringLiteral("circle-stroke-width"), strokeWidth } } } };
}

// The extras are merged after the defaults and replace equal keys. That is how the "soon" numbers
// turn off text-allow-overlap and the blocking symbols on small discs get a fully transparent
// colour.
QJsonObject textLayer(const QString &id, const QString &state, const QString &property, double size,
    const QColor &color, QJsonObject extraLayout = {}, QJsonObject extraPaint = {})
{
    QJsonObject layout { { QStringLiteral("text-field"), QJsonArray { QStringLiteral("get"), property } },
        { QStringLiteral("text-font"), QJsonArray { QStringLiteral("Noto Sans Bold") } },
        { QStringLiteral("text-size"), size }, { QStringLiteral("text-allow-overlap"), true } };
    for (auto it = extraLayout.begin(); it != extraLayout.end(); ++it)
        layout.insert(it.key(), it.value());
    QJsonObject paint { { QStringLiteral("text-color"), hex(color) } };
    for (auto it = extraPaint.begin(); it != extraPaint.end(); ++it)
        paint.insert(it.key(), it.value());
    return { { QStringLiteral("id"), id }, { QStringLiteral("type"), QStringLiteral("symbol") },
        { QStringLiteral("source"), kStops }, { QStringLiteral("filter"), stateFilter(state) },
        { QStringLiteral("layout"), layout }, { QStringLiteral("paint"), paint } };
}

/// `above` for a stop the walker stands on ("place" is "above"), else `on`.
QJsonArray byPlace(const QJsonValue &above, const QJsonValue &on)
{
    return { QStringLiteral("match"), QJsonArray { QStringLiteral("get"), QStringLiteral("place") },
        QStringLiteral("above"), above, on };
}

// The order changes here: latitude comes first in a MapCoordinate, longitude first in a NavLonLat.
// Swapping them by hand elsewhere would put points in the wrong place without an error.
map::MapCoordinate coordinate(const NavLonLat &p)
{
    return { p.lat, p.lon };
}

NavLonLat lonLat(const WalkMapContent::LonLat &p)
{
    return { p.lon, p.lat };
}

// Flat approximation for short distances, with degrees of longitude shrunk by the cosine of the
// mean latitude. At 60° north, 0.00001° east is about 0.56 m, enough to pass kStillMetres.
double metresBetween(const NavLonLat &a, const NavLonLat &b)
{
    const double meanLat = (a.lat + b.lat) / 2 * std::numbers::pi / 180;
    const double east = (b.lon - a.lon) * std::cos(meanLat) * 111320;
    const double north = (b.lat - a.lat) * 111132;
    return std::hypot(east, north);
}

// Size of the shorter turn, from 0 to 180. From 359 to 2 the difference is −357, and adding 360
// gives 3 instead of nearly a full circle.
double turnDegrees(double to, double from)
{
    double d = std::fmod(to - from, 360.0);
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    return std::abs(d);
}

} // namespace

ContributeMapCoordinator::ContributeMapCoordinator(
    SystemPrefs *prefs, const LocationManagerFactory &headings, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_styleUrl([](StyleDocument::Variant variant) { return StyleDocument::url(variant); })
{
    // The factory may be empty or return nothing. m_heading then stays unset and the cone uses the
    // route's bearing.
    if (headings)
        m_headingManager = headings();
    if (m_headingManager) {
        m_headingManager->setHeadingFilter(4);
        // Connected once for this object's life; setMap() only starts and stops the updates.
        connect(m_headingManager.get(), &LocationManager::headingUpdated, this,
            &ContributeMapCoordinator::headingReceived);
    }
}

// Detaching comes first: it takes both views off the map and clears the delegate, so the map is
// not left with pointers to what is deleted next.
ContributeMapCoordinator::~ContributeMapCoordinator()
{
    setMap(nullptr, {}, false);
    delete m_meView.data();
    delete m_pulseView.data();
}

WalkMeView *ContributeMapCoordinator::meView() const
{
    return m_meView;
}

WalkPulseView *ContributeMapCoordinator::pulseView() const
{
    return m_pulseView;
}

QColor ContributeMapCoordinator::accent() const
{
    return ThemeColor::resolve(ThemeColor::Token::accent, m_dark, m_inputs.parchment);
}

// Lets go of the old map, then sets up the new one from `inputs`; a null map stops after the first
// half. The two overlay views survive the change and are placed again by updateWalkerAndRing().
void ContributeMapCoordinator::setMap(vectormap::VectorMapView *map, const Inputs &inputs, bool tapEnabled)
{
    if (m_map) {
        if (m_meView)
            m_map->releaseItem(m_meView);
        // Without a next stop the ring has already been released, so it is released here only
        // while it is on the map.
        if (m_pulseView && m_pulseOnMap)
            m_map->releaseItem(m_pulseView);
        m_map->setDelegate(nullptr);
        if (m_headingManager)
            m_headingManager->stopUpdatingHeading();
    }
    m_map = map;
    m_pulseOnMap = false;
    m_styleLoaded = false;
    // These records describe the old map's sources. Left in place, they would make syncMap() skip
    // data the new map has never received.
    m_pushedContent.reset();
    m_pushedUnitsRevision.reset();
    m_lastCamera.reset();
    if (!m_map)
        return;
    m_inputs = inputs;
    m_dark = inputs.dark;
    m_follow = inputs.follow;
    // The current request number counts as already served, so attaching a map does not by itself
    // trigger an overview fit.
    m_lastOverview = inputs.overviewRequest;
    m_variant = StyleDocument::variantFor(inputs.parchment, inputs.dark);
    // Set before the style is requested, so the callback that it has loaded finds this object
    // listening.
    m_map->setDelegate(this);
    loadStyle();
    m_map->setZoomLimits(kMinZoom, kMaxZoom);
    if (inputs.content) {
        const NavLonLat me = lonLat(inputs.content->me);
        // Starts at the walker, turned along the route. A position or bearing that is not finite
        // is kept from the map, which then stays where it is.
        if (std::isfinite(me.lon) && std::isfinite(me.lat) && std::isfinite(inputs.content->routeBearing))
            m_map->setCenterCoordinate(coordinate(me), kFollowZoom, inputs.content->routeBearing, false);
    }
    m_map->setTapWaitsForDoubleTap(tapEnabled);
    if (m_headingManager && m_headingManager->headingAvailable())
        m_headingManager->startUpdatingHeading();
    updateWalkerAndRing();
}

// Clearing m_styleLoaded stops syncMap() from writing into a style that is being replaced;
// didFinishLoadingStyle() sets it again. The −1 reports that no units revision is on the map until
// pushUnits() names one.
void ContributeMapCoordinator::loadStyle()
{
    m_styleLoaded = false;
    if (onUnitsShown)
        onUnitsShown(-1);
    // The same look in memory, should the file not read.
    m_map->setStyleUrl(
        m_styleUrl(m_variant), StyleDocument::json(m_variant, AppConfig::current().tileBaseURL));
}

void ContributeMapCoordinator::update(const Inputs &inputs)
{
    m_dark = inputs.dark;
    // Worked out before m_follow is overwritten, since it needs the old value. It lets
    // followCamera() move at once when following is switched on.
    const bool turnedOn = inputs.follow && !m_follow;
    m_follow = inputs.follow;
    const StyleDocument::Variant variant = StyleDocument::variantFor(inputs.parchment, inputs.dark);
    m_inputs = inputs;
    if (!m_map)
        return;
    if (variant != m_variant) {
        m_variant = variant;
        // The sync below then skips the sources until the new style has loaded, but still moves
        // the walker, the ring and the camera.
        loadStyle();
    }
    syncMap(turnedOn, true);
}

// Brings the map in line with m_inputs. Sources wait for a loaded style, while the overlay views
// and the camera do not. A changed overview number is served once and wins over following in that
// call; with allowOverview false it stays pending for the next update().
void ContributeMapCoordinator::syncMap(bool turnedOn, bool allowOverview)
{
    if (m_styleLoaded && m_map->hasStyle()) {
        // Must precede the pushes, which write into sources this call adds.
        installWalkLayers();
        // The revision stands for the units, so a large list is neither compared nor sent again on
        // each update. A reset record counts as different and forces a push.
        if (m_pushedUnitsRevision != m_inputs.unitsRevision) {
            m_pushedUnitsRevision = m_inputs.unitsRevision;
            pushUnits();
        }
        if (m_pushedContent != m_inputs.content) {
            m_pushedContent = m_inputs.content;
            pushContent();
        }
    }
    updateWalkerAndRing();
    if (allowOverview && m_inputs.overviewRequest != m_lastOverview) {
        m_lastOverview = m_inputs.overviewRequest;
        fitOverview();
    } else if (m_follow) {
        followCamera(turnedOn);
    }
}

void ContributeMapCoordinator::installWalkLayers()
{
    // Makes repeated calls cheap. A freshly loaded style lacks the source, so the layers are built
    // again there, with the colours that hold at that moment.
    if (m_map->hasSource(kStops))
        return;
    const QColor accentColor = accent();
    const QColor walked = m_dark ? QColor(107, 111, 116) : QColor(169, 174, 179);
    const QColor white(255, 255, 255);
    for (const QString &source : { kDone, kLater, kStops })
        m_map->addGeoJsonSource(source);
    // Where the style has a casing, the walked and later lines go under it, so the current route
    // is drawn over them.
    const QString below = m_map->hasLayer(kRouteCasing) ? kRouteCasing : QString();
    m_map->addLayer(lineLayer(kDone, walked, 6, 1), below);
    m_map->addLayer(lineLayer(kLater, accentColor, 3, 0.35), below);
    m_map->addLayer(discLayer(QStringLiteral("done"), 4.5, walked, white, 1.5));
    m_map->addLayer(discLayer(QStringLiteral("todo"), 4.5, white, accentColor, 1.5));
    m_map->addLayer(discLayer(QStringLiteral("soon"), 10, white, accentColor, 2));
    m_map->addLayer(discLayer(QStringLiteral("next"), 13, accentColor, white, 3));
    // Discs are no symbols, so the style's room labels would not see them. Every stop therefore
    // holds a symbol that blocks the labels placed after it (the style's, lower down): the
    // numbers, padded to their disc, and an invisible one on the small discs. Symbols are
    // placed top layer first: the next stop's label and number always show; a later stop's
    // number yields where it would sit on them or on another later number (its disc stays).
    for (const QString &state : { QStringLiteral("done"), QStringLiteral("todo") })
        m_map->addLayer(textLayer(QStringLiteral("walk-cp-clear-") + state, state, QStringLiteral("n"), 9,
            QColor(Qt::transparent), { { QStringLiteral("text-padding"), 3 } },
            { { QStringLiteral("text-color"), QStringLiteral("rgba(0,0,0,0)") } }));
    // A number sits on its stop, except where the walker's dot covers the stop (a free scan's
    // walker stands on its last tap): there it stands just above the disc, in accent on a halo.
    const QColor haloColor = m_dark ? QColor(15, 16, 17) : white;
    // Offsets are in ems with y pointing down, so −raise lifts the text. At size 11, 1.9 em is
    // 20.9 px, clear of the "soon" disc's 10 px radius and 2 px stroke. "literal" keeps the inner
    // arrays from being read as expressions.
    const auto numberLayout = [](double raise, double discPadding, bool always) {
        return QJsonObject { { QStringLiteral("text-padding"), discPadding },
            { QStringLiteral("text-allow-overlap"), always },
            { QStringLiteral("text-offset"),
                byPlace(QJsonArray { QStringLiteral("literal"), QJsonArray { 0, -raise } },
                    QJsonArray { QStringLiteral("literal"), QJsonArray { 0, 0 } }) } };
    };
    // On its stop a number uses the colour chosen for the disc and no halo; raised, it lies on the
    // map itself and needs the accent and a 2 px halo to stay readable.
    const auto numberPaint = [&](const QColor &onStop) {
        return QJsonObject { { QStringLiteral("text-color"), byPlace(hex(accentColor), hex(onStop)) },
            { QStringLiteral("text-halo-color"), hex(haloColor) },
            { QStringLiteral("text-halo-width"), byPlace(2, 0) } };
    };
    m_map->addLayer(textLayer(QStringLiteral("walk-cp-n-soon"), QStringLiteral("soon"), QStringLiteral("n"),
        11, accentColor, numberLayout(1.9, 8, false), numberPaint(accentColor)));
    m_map->addLayer(textLayer(QStringLiteral("walk-cp-n-next"), QStringLiteral("next"), QStringLiteral("n"),
        13, white, numberLayout(2.1, 12, true), numberPaint(white)));
    // Size 14 makes −1.6 em 22.4 px, above the 13 px disc and its 3 px stroke. With the number
    // raised to 2.1 × 13 = 27.3 px, −2.7 em puts the label's bottom edge at 37.8 px.
    m_map->addLayer(textLayer(QStringLiteral("walk-cp-label"), QStringLiteral("next"),
        QStringLiteral("label"), 14, m_dark ? white : QColor(27, 28, 30),
        { { QStringLiteral("text-anchor"), QStringLiteral("bottom") },
            // Over the number when that stands above the stop.
            { QStringLiteral("text-offset"),
                byPlace(QJsonArray { QStringLiteral("literal"), QJsonArray { 0, -2.7 } },
                    QJsonArray { QStringLiteral("literal"), QJsonArray { 0, -1.6 } }) } },
        { { QStringLiteral("text-halo-color"), hex(m_dark ? QColor(15, 16, 17) : white) },
            { QStringLiteral("text-halo-width"), 2 } }));
}

void ContributeMapCoordinator::pushUnits()
{
    m_map->setSourceFeatures(kUnits, WalkMapSources::units(m_inputs.units));
    // Reported only after the features are handed over, replacing the −1 that loadStyle() sent.
    if (onUnitsShown)
        onUnitsShown(m_inputs.unitsRevision);
}

void ContributeMapCoordinator::pushContent()
{
    const WalkMapContent empty;
    // Missing content is pushed as an empty walk, which clears the lines and stops instead of
    // leaving the previous ones on the map.
    const WalkMapContent &content = m_inputs.content ? *m_inputs.content : empty;
    m_map->setSourceFeatures(kRoute, WalkMapSources::line(content.todo));
    // The style's own dimmed route is emptied because the walked stretch is drawn from kDone.
    m_map->setSourceFeatures(kRouteDim, {});
    m_map->setSourceFeatures(kDone, WalkMapSources::line(content.walked));
    m_map->setSourceFeatures(kLater, WalkMapSources::lines(content.later));
    m_map->setSourceFeatures(kStops, WalkMapSources::stops(content.marks, content.me));
}

// Places the walker's dot and the next stop's ring. Both are views on the map rather than style
// layers, so this also works while a style is loading. They are created on first need and reused
// afterwards.
void ContributeMapCoordinator::updateWalkerAndRing()
{
    if (!m_map || !m_inputs.content)
        return;
    const WalkMapContent &content = *m_inputs.content;
    if (!m_meView) {
        m_meView = new WalkMeView;
        m_meView->setObjectName(QStringLiteral("walkMe"));
    }
    m_meView->live = content.meLive;
    m_meView->setDotColor(content.meLive ? accent() : WalkMeView::kSystemGrey);
    m_map->placeItem(m_meView, coordinate(lonLat(content.me)));

    if (!content.next) {
        if (m_pulseView && m_pulseOnMap) {
            // The ring is released and hidden but not deleted, so the next stop can use the same
            // view.
            m_map->releaseItem(m_pulseView);
            m_pulseView->setVisible(false);
        }
        m_pulseOnMap = false;
    } else {
        if (!m_pulseView) {
            m_pulseView = new WalkPulseView(m_prefs);
            m_pulseView->setObjectName(QStringLiteral("walkPulse"));
        } else if (!m_pulseOnMap) {
            // Back after a while without a next stop: the pulse starts from its beginning.
            m_pulseView->prepareForReuse();
        }
        QColor ring = accent();
        ring.setAlphaF(0.35f);
        m_pulseView->setColor(ring);
        m_pulseView->setVisible(true);
        m_map->placeItem(m_pulseView, coordinate(lonLat(*content.next)));
        m_pulseOnMap = true;
    }
    refreshHeadingCone();
}

// The cone is drawn on the screen, so the map's own rotation is taken off: a heading of 90 on a
// map turned to 60 points to 30. The compass goes first; the route's bearing stands in until there
// is a reading.
void ContributeMapCoordinator::refreshHeadingCone()
{
    if (!m_map || !m_inputs.content || !m_meView)
        return;
    const WalkMapContent &content = *m_inputs.content;
    const double angle = m_heading.value_or(content.routeBearing) - m_map->direction();
    m_meView->updateHeading(m_heading.has_value() || content.meLive, angle);
}

void ContributeMapCoordinator::fitOverview()
{
    if (!m_inputs.content || m_inputs.content->overview.empty())
        return;
    // The box starts inside out, so the first valid point sets all four sides. If no point is
    // valid it stays that way, and the check after the loop leaves the camera alone.
    double south = 90, north = -90, west = 180, east = -180;
    for (const WalkMapContent::LonLat &p : m_inputs.content->overview) {
        if (!std::isfinite(p.lon) || !std::isfinite(p.lat) || std::abs(p.lat) > 90 || std::abs(p.lon) > 180)
            continue;
        south = std::min(south, p.lat);
        north = std::max(north, p.lat);
        west = std::min(west, p.lon);
        east = std::max(east, p.lon);
    }
    if (south > north || west > east)
        return;
    // followCamera() leaves a top inset on the map; kept, it would push the fitted box off centre.
    m_map->setContentInset({});
    NavCameraCommand command;
    command.center = { (west + east) / 2, (south + north) / 2 };
    command.zoom = kMaxZoom;
    if (north - south < kPointBoxDegrees && east - west < kPointBoxDegrees) {
        // One point (one tap, or all on one spot): that point, as close as the map goes.
        if (CameraCommandGate::isFinite(command))
            m_map->setCenterCoordinate(coordinate(command.center), kMaxZoom, 0, true);
    } else {
        // Corners are longitude first here, for the finite check, and latitude first in the map
        // call below.
        command.fit = QList<NavLonLat> { { west, south }, { east, north } };
        if (CameraCommandGate::isFinite(command))
            m_map->setVisibleCoordinateBounds(
                { south, west }, { north, east }, vectormap::VectorInsets { 50, 30, 30, 30 }, true);
    }
    // Forgets the last followed spot, so the next follow step brings the camera back even if the
    // walker has not moved.
    m_lastCamera.reset();
}

void ContributeMapCoordinator::followCamera(bool turnedOn)
{
    if (!m_inputs.content)
        return;
    const WalkMapContent &content = *m_inputs.content;
    const NavLonLat me = lonLat(content.me);
    // Compares with the last commanded spot, not the last position, so slow movement adds up: with
    // steps of 0.15 m the third, at 0.45 m, moves the camera. A NaN position fails the comparison
    // and is caught by the finite check below.
    if (m_lastCamera && !turnedOn && metresBetween(m_lastCamera->center, me) < kStillMetres
        && turnDegrees(content.routeBearing, m_lastCamera->bearing) < kStillDegrees)
        return;
    NavCameraCommand command;
    command.center = me;
    // Keeps a closer zoom the user has chosen, but never follows from further out than
    // kFollowZoom.
    command.zoom = std::max(m_map->zoomLevel(), kFollowZoom);
    command.bearing = content.routeBearing;
    if (!CameraCommandGate::isFinite(command))
        return;
    // Recorded only once the command has passed the check, so a refused one cannot become the spot
    // later positions are measured from.
    m_lastCamera = CameraSpot { me, content.routeBearing };
    // A top inset moves the centre of the remaining area down, which leaves more of the route
    // ahead in view. It follows the view's height and is sent only when it changes.
    const vectormap::VectorInsets inset { kFollowTopInset * m_map->viewSize().height(), 0, 0, 0 };
    if (m_map->contentInset() != inset)
        m_map->setContentInset(inset);
    m_map->setCenterCoordinate(coordinate(me), command.zoom, content.routeBearing, true);
}

void ContributeMapCoordinator::headingReceived(const HeadingReading &reading)
{
    // A negative true heading means there is none, so the magnetic one is used.
    const double raw = reading.trueHeading >= 0 ? reading.trueHeading : reading.magnetic;
    m_heading = m_compass.update(raw, reading.accuracy, reading.t);
    refreshHeadingCone();
}

// ---- the view's delegate ----

void ContributeMapCoordinator::didFinishLoadingStyle()
{
    if (!m_map)
        return;
    m_styleLoaded = true;
    // A new style starts without the walk's data, so both records are dropped to make the sync
    // push everything again.
    m_pushedContent.reset();
    m_pushedUnitsRevision.reset();
    if (m_inputs.content)
        syncMap(false, false);
}

void ContributeMapCoordinator::regionWillChange(std::uint32_t reasons, bool)
{
    // The camera commands sent from here move the region too; counting them as the user's would
    // report a moved map at every follow step.
    if (!(reasons & vectormap::kGestureReasons))
        return;
    // The camera is no longer where following left it, so the next follow step must not be skipped
    // as too small.
    m_lastCamera.reset();
    if (onUserMovedMap)
        onUserMovedMap();
}

void ContributeMapCoordinator::regionIsChanging()
{
    // Turning the map changes the cone's angle on the screen even when the heading stays the same.
    refreshHeadingCone();
}

void ContributeMapCoordinator::regionDidChange(bool)
{
    refreshHeadingCone();
}

void ContributeMapCoordinator::didTap(QPointF point)
{
    if (!m_map || !onMapTap)
        return;
    // A point that gives no coordinate is dropped. The callback takes longitude first.
    if (const std::optional<map::MapCoordinate> at = m_map->coordinateForPoint(point))
        onMapTap(at->longitude, at->latitude);
}

} // namespace qvn

#include "moc_contributemapcoordinator.cpp"
