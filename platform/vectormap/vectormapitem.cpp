// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectormapitem.h"

#include "platform/map/linelabelplacement.h"
#include "platform/map/maphittest.h"
#include "platform/map/mapview.h"
#include "platform/map/webmercator.h"
#include "platform/quickframeticker/quickwindowframeticker.h"
#include "platform/vectormap/logging.h"
#include "platform/vectormap/vectorcameramath.h"
#include "platform/vectormap/vectorcircles.h"
#include "platform/vectormap/vectorextrusionitem.h"
#include "platform/vectormap/vectorflatlayer.h"
#include "platform/vectormap/vectorpaint.h"

#include <QFile>
#include <QFontDatabase>
#include <QQuickWindow>
#include <QSGSimpleRectNode>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace qvn::vectormap {

using map::MapCamera;
using map::MapView;
using mapstyle::StyleLayerType;

namespace {

// Used by the setters that take an animated flag; setCamera passes its own duration to moveCamera
// instead.
constexpr double kAnimatedMoveSeconds = 0.35;
constexpr double kLabelZ = -1e6; // labels under every annotation
constexpr double kCircleZ = -2e6; // discs under labels, later layers over earlier ones
constexpr double kLineTapReach = 4.0; // points beyond half a line's width

// Stacking inside the item (over its background): the gesture-taking map at the bottom, the
// layer bands, labels and annotations, then the owner's overlay.
constexpr double kGroundZ = 0;
// The extra map views and the extrusion items share this one z, so the scene graph stacks them in
// creation order. buildLayers therefore has to create them in style order.
constexpr double kBandZ = 1;
constexpr double kTopZ = 2;
constexpr double kOverlayZ = 3;

// Scalars keep their own type, a colour becomes its string form, and null becomes an invalid
// QVariant. Arrays and objects leave the switch and are converted by way of JSON.
QVariant toVariant(const mapstyle::StyleValue &v)
{
    switch (v.kind()) {
    case mapstyle::StyleValue::Kind::null:
        return {};
    case mapstyle::StyleValue::Kind::boolean:
        return v.toBool();
    case mapstyle::StyleValue::Kind::number:
        return v.toNumber();
    case mapstyle::StyleValue::Kind::string:
        return v.toString();
    case mapstyle::StyleValue::Kind::color:
        return v.toColor().toString();
    case mapstyle::StyleValue::Kind::array:
    case mapstyle::StyleValue::Kind::object:
        break;
    }
    return v.toJson().toVariant();
}

VectorFeature featureFor(const QString &layer, const mapstyle::StyleFeature &f)
{
    VectorFeature out;
    out.layer = layer;
    for (auto it = f.properties.constBegin(); it != f.properties.constEnd(); ++it)
        out.attributes.insert(it.key(), toVariant(it.value()));
    return out;
}

// Style points carry longitude in x and latitude in y. The rings stay in that order and in
// degrees, so the point tested against them must be built as (longitude, latitude) too, as
// visibleFeaturesAtPoint does.
QList<QList<QPointF>> degreeRings(const mapstyle::StylePolygon &polygon)
{
    QList<QList<QPointF>> rings;
    for (const mapstyle::StyleLine &ring : polygon) {
        QList<QPointF> r;
        r.reserve(qsizetype(ring.size()));
        for (const mapstyle::StylePoint &p : ring)
            r.append({ p.x, p.y });
        rings.append(std::move(r));
    }
    return rings;
}

// For a view stacked above m_ground that only draws. Disabled, and taking neither mouse, touch nor
// tab focus, it leaves the gestures to the ground map, whose camera syncMirrors then copies into
// it.
void makeMirror(MapView *view)
{
    view->setEnabled(false);
    view->setAcceptedMouseButtons(Qt::NoButton);
    view->setAcceptTouchEvents(false);
    view->setActiveFocusOnTab(false);
}

} // namespace

// Creates the three permanent children: m_ground takes the gestures and holds the camera that
// counts, m_top carries annotations and labels, and m_overlay is for the owner. Other code reads
// the camera from m_ground and sets it there; the mirrors only follow. The signals are connected
// before the start camera is set, so that this first change can reach syncMirrors.
VectorMapItem::VectorMapItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    registerFonts();
    m_ground = new MapView(this);
    m_ground->setZ(kGroundZ);
    m_ground->setZoomLimits(12, 21);
    m_top = new MapView(this);
    m_top->setZ(kTopZ);
    makeMirror(m_top);
    m_overlay = new QQuickItem(this);
    m_overlay->setZ(kOverlayZ);
    connect(m_ground, &MapView::cameraChanged, this, &VectorMapItem::syncMirrors);
    connect(m_ground, &MapView::regionChanging, this, &VectorMapItem::onGroundRegionChanging);
    connect(m_ground, &MapView::regionChanged, this, &VectorMapItem::onGroundRegionChanged);
    connect(m_ground, &MapView::gestureBegan, this, &VectorMapItem::onGesture);
    connect(m_ground, &MapView::mapTapped, this,
        [this](QPointF point, map::MapCoordinate) { onGroundTap(point); });
    MapCamera start = m_ground->camera();
    start.zoom = 16.6;
    m_ground->setCamera(start, false);
}

VectorMapItem::~VectorMapItem() = default;

// The static initialiser runs the registration once per process, however many items are created. A
// font that fails is logged and skipped, and is not tried again for a later item.
void VectorMapItem::registerFonts()
{
    static const bool registered = [] {
        for (const char *file : { ":/qvn/vectormap/fonts/NotoSans-Regular.ttf",
                 ":/qvn/vectormap/fonts/NotoSans-Bold.ttf", ":/qvn/vectormap/fonts/NotoSans-Italic.ttf" }) {
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0)
                qCWarning(lcVectorMap) << "vector map: the bundled font" << file << "could not be registered";
        }
        return true;
    }();
    Q_UNUSED(registered);
}

// ---- style ----

void VectorMapItem::setStyleUrl(const QUrl &url, const QByteArray &fallbackDocument)
{
    // Counted up before anything can fail, so a newer call also cancels an older load that is
    // still waiting in the event loop, even when the newer call itself ends without a style.
    const quint64 generation = ++m_styleGeneration;
    if (m_styleLoaded) {
        m_styleLoaded = false;
        emit styleLoadedChanged();
    }
    mapstyle::StyleDocument document;
    bool read = false;
    // Only file: addresses are opened. Any other scheme, qrc: included, leaves read false and goes
    // on to the fallback document.
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (file.open(QIODevice::ReadOnly)) {
            document = mapstyle::StyleDocument::read(file.readAll());
            read = document.version == 8 && !document.layers.empty();
        }
    }
    if (!read) {
        qCWarning(lcVectorMap) << "vector map: the style at" << url.toString()
                               << "could not be read as a style document"
                               << (fallbackDocument.isEmpty() ? "; no style is loaded"
                                                              : "; the document in memory is used");
        if (fallbackDocument.isEmpty())
            return;
        document = mapstyle::StyleDocument::read(fallbackDocument);
        if (document.version != 8 || document.layers.empty()) {
            qCWarning(lcVectorMap) << "vector map: the style document in memory is not usable either";
            return;
        }
    }
    if (!document.errors.empty())
        qCWarning(lcVectorMap) << "vector map: the style has" << document.errors.size()
                               << "problems, first:" << document.errors.front().toString();
    // The load is reported from the event loop, as the component does.
    QTimer::singleShot(0, this, [this, generation, document = std::move(document)]() mutable {
        if (generation == m_styleGeneration)
            applyStyle(std::move(document));
    });
}

// The order matters. The old layers go first, while their views still exist; the sources are reset
// from the new style before layers are built on it; and m_styleLoaded is set before refreshLayers,
// which returns at once without it. The delegate can be called directly because setStyleUrl
// already came here through the event loop.
void VectorMapItem::applyStyle(mapstyle::StyleDocument document)
{
    clearLayers();
    m_style = std::move(document);
    m_sources.reset(m_style);
    m_sources.setBaseMap(m_baseMap);
    buildLayers();
    m_styleLoaded = true;
    refreshLayers(true);
    update();
    emit styleLoadedChanged();
    if (m_delegate)
        m_delegate->didFinishLoadingStyle();
}

// Overlays are taken out of their views before the bands are deleted, because the flat layers at
// the bottom draw into m_ground, which survives and would keep showing them. Pictures in m_top are
// removed by id for the same reason, which leaves the owner's annotations in place.
void VectorMapItem::clearLayers()
{
    for (LayerState &s : m_layers) {
        if (s.view && !s.overlays.isEmpty())
            s.view->removeOverlays(s.overlays);
    }
    m_layers.clear();
    m_layerIndex.clear();
    for (QQuickItem *band : std::as_const(m_bands))
        delete band;
    m_bands.clear();
    for (map::MapAnnotationId id : std::as_const(m_labelIds))
        m_top->removeAnnotation(id);
    m_labelIds.clear();
    m_labelTexts.clear();
    for (map::MapAnnotationId id : std::as_const(m_circleIds))
        m_top->removeAnnotation(id);
    m_circleIds.clear();
}

// Gives each style layer a LayerState at the same index and decides where it draws. Runs of fill
// and line layers share a map view, beginning with m_ground, until the order of fills and lines or
// an extrusion layer forces a new one. It only lays out the places; refreshLayer fills them. Call
// it after clearLayers, since it resizes m_layers without resetting states that are there.
void VectorMapItem::buildLayers()
{
    MapView *view = m_ground;
    int level = 0;
    bool strokesInLevel = false;
    m_layers.resize(m_style.layers.size());
    for (std::size_t i = 0; i < m_style.layers.size(); ++i) {
        const mapstyle::StyleLayer &layer = m_style.layers[i];
        LayerState &s = m_layers[i];
        s.visible = layer.visible;
        m_layerIndex.insert(layer.id, i);
        switch (layer.type) {
        case StyleLayerType::background:
            s.kind = LayerKind::background;
            break;
        case StyleLayerType::symbol:
            s.kind = LayerKind::symbol;
            break;
        case StyleLayerType::fillExtrusion: {
            s.kind = LayerKind::extrusion;
            auto *item = new VectorExtrusionItem(this);
            item->setZ(kBandZ);
            // This item gets the view size through setViewSize, where a map band gets setSize;
            // geometryChange makes the same distinction. It starts hidden, and refreshLayer shows
            // it once it has something to draw.
            item->setViewSize(size());
            item->setVisible(false);
            m_bands.append(item);
            s.extrusion = item;
            // Flat layers after the extrusion must cover it, so they can't go on in the view below
            // it. The null view makes the next fill or line open a new one.
            view = nullptr;
            break;
        }
        case StyleLayerType::fill:
        case StyleLayerType::line: {
            const bool fill = layer.type == StyleLayerType::fill;
            // A view draws each level's fills under its lines: a fill after a line needs the
            // next level, and after the last level a new view.
            if (view && fill && strokesInLevel) {
                ++level;
                strokesInLevel = false;
            }
            if (!view || level > 2) {
                view = new MapView(this);
                makeMirror(view);
                view->setZ(kBandZ);
                view->setSize(size());
                m_bands.append(view);
                level = 0;
                strokesInLevel = false;
            }
            s.kind = LayerKind::flat;
            s.view = view;
            s.level = map::MapOverlayLevel(level);
            // An outlined fill draws strokes as well, so a later plain fill would end up under its
            // outline if both shared a level.
            if (!fill || layer.paintProperty(u"fill-outline-color").isSet())
                strokesInLevel = true;
            break;
        }
        case StyleLayerType::circle:
            s.kind = LayerKind::circle;
            break;
        case StyleLayerType::raster:
            s.kind = LayerKind::none;
            break;
        }
    }
    // New bands start with a camera of their own and would stay there until the next camera
    // change.
    syncMirrors();
}

// The range is half open: with minzoom 15 and maxzoom 17 a layer is shown at 15 and at 16.9, but
// not at 17. Two layers that meet at one zoom therefore don't both show there.
bool VectorMapItem::layerShown(std::size_t index, double zoom) const
{
    const mapstyle::StyleLayer &layer = m_style.layers[index];
    return m_layers[index].visible && layer.minzoom <= zoom && zoom < layer.maxzoom;
}

// Symbol layers only get their label sources from refreshLayer; nothing reaches the screen until
// placeLabels has run over them together. Pass true unless the caller places labels itself.
void VectorMapItem::refreshLayers(bool placeLabelsToo)
{
    if (!m_styleLoaded)
        return;
    const double zoom = m_ground->zoom();
    for (std::size_t i = 0; i < m_layers.size(); ++i)
        refreshLayer(i, zoom);
    m_lastRefreshZoom = zoom;
    if (placeLabelsToo)
        placeLabels();
}

// Rebuilds one layer if its inputs changed. The inputs are the source revision and the signature,
// which covers the layer at this zoom and its visibility switch, so calling this often costs
// little when neither differs. For a symbol layer it only collects labels, and the caller has to
// run placeLabels afterwards.
void VectorMapItem::refreshLayer(std::size_t index, double zoom)
{
    LayerState &s = m_layers[index];
    const mapstyle::StyleLayer &layer = m_style.layers[index];
    if (s.kind == LayerKind::none)
        return;
    if (s.kind == LayerKind::background) {
        update();
        return;
    }
    std::vector<mapstyle::StyleValue> signature = VectorPaint::zoomSignature(layer, zoom, s.visible);
    const long long revision = m_sources.revision(layer);
    if (revision == s.sourceRevision && signature == s.signature)
        return;
    // The first value of the signature says whether the layer shows. It has to be read before the
    // signature is moved into the state below.
    const bool shown = signature.front().toBool();
    s.sourceRevision = revision;
    s.signature = std::move(signature);
    ++m_layerBuilds;
    const std::vector<mapstyle::StyleFeature> &features = m_sources.features(layer);
    switch (s.kind) {
    case LayerKind::flat:
        // In place: a rewrite that only restyles the features (a room picked, new colours)
        // keeps their triangulation.
        s.overlays = s.view->replaceOverlays(s.overlays,
            shown ? VectorFlatLayer::overlays(layer, features, zoom, double(index))
                  : QList<map::MapOverlay> {},
            s.level);
        break;
    case LayerKind::extrusion:
        if (shown) {
            s.extrusion->extrusions().build(layer, features, zoom);
            s.extrusion->setLayerOpacity(
                VectorPaint::number(layer, u"fill-extrusion-opacity", nullptr, zoom, 1));
        } else {
            s.extrusion->extrusions().clear();
        }
        // An empty layer draws nothing, but its layer texture would still be drawn every frame.
        s.extrusion->setVisible(shown && !s.extrusion->extrusions().isEmpty());
        s.extrusion->blocksChanged();
        break;
    case LayerKind::symbol:
        s.labels = shown ? VectorLabels::sources(layer, features, zoom) : std::vector<VectorLabelSource> {};
        break;
    case LayerKind::circle:
        drawCircles(s, index, shown, zoom);
        break;
    case LayerKind::none:
    case LayerKind::background:
        break;
    }
}

// Replaces the discs of one layer in m_top. The ids are kept twice: in the layer's state, to
// remove just its own discs, and in m_circleIds, which lets isOwnPicture recognise them. Both must
// change together.
void VectorMapItem::drawCircles(LayerState &state, std::size_t index, bool shown, double zoom)
{
    for (map::MapAnnotationId id : std::as_const(state.circles)) {
        m_top->removeAnnotation(id);
        m_circleIds.remove(id);
    }
    state.circles.clear();
    if (!shown)
        return;
    const mapstyle::StyleLayer &layer = m_style.layers[index];
    for (const VectorCircle &circle :
        VectorCircles::circles(layer, m_sources.features(layer), zoom, devicePixelRatio())) {
        map::MapAnnotation a;
        a.coordinate = circle.at;
        a.image = circle.picture;
        // The layer at index 3 gets -2000000 + 3 = -1999997: over the discs of index 2 and still
        // far below the labels at -1000000.
        a.zPriority = kCircleZ + double(index);
        a.enabled = false;
        const map::MapAnnotationId id = m_top->addAnnotation(a);
        // An id of 0 means that no annotation was added, so there is nothing to remove later.
        if (id != 0) {
            state.circles.append(id);
            m_circleIds.insert(id);
        }
    }
}

// Labels and circle discs live in m_top beside the owner's annotations and share their id space.
// The public annotation methods use this test to hide them from the owner and to refuse changes to
// them.
bool VectorMapItem::isOwnPicture(map::MapAnnotationId id) const
{
    return m_labelIds.contains(id) || m_circleIds.contains(id);
}

// The boxes that labels must keep clear of: the owner's pictures and the visible placed items. It
// goes through annotationIds, which leaves out labels and discs; otherwise the labels from the
// last placement would push away the new ones.
std::vector<QRectF> VectorMapItem::markerBoxes(const map::MapCamera &camera) const
{
    std::vector<QRectF> boxes;
    for (map::MapAnnotationId id : annotationIds()) {
        const std::optional<map::MapAnnotation> a = m_top->annotation(id);
        if (!a || a->image.isNull())
            continue;
        const std::optional<QPointF> at = camera.pointForCoordinate(a->coordinate);
        if (!at)
            continue;
        const QSizeF size = a->image.deviceIndependentSize();
        boxes.push_back(QRectF(*at + a->centreOffset - QPointF(size.width() / 2, size.height() / 2), size));
    }
    for (const auto &[item, at] : m_placedItems) {
        if (item && item->isVisible())
            boxes.push_back(itemBox(item, at, camera));
    }
    return boxes;
}

// A picture of 40 by 20 at point (100, 50) with a centre offset of (0, -10) gives the box from
// (80, 30) to (120, 50). The size is in device-independent units, like the camera's points. An
// unknown id, a missing picture or a coordinate without a point gives an empty box, which
// markerMoved reads as "not there".
QRectF VectorMapItem::annotationBox(map::MapAnnotationId id, const map::MapCamera &camera) const
{
    const std::optional<map::MapAnnotation> a = m_top->annotation(id);
    if (!a || a->image.isNull())
        return {};
    const std::optional<QPointF> at = camera.pointForCoordinate(a->coordinate);
    if (!at)
        return {};
    const QSizeF size = a->image.deviceIndependentSize();
    return QRectF(*at + a->centreOffset - QPointF(size.width() / 2, size.height() / 2), size);
}

// Labels yield to a square around the coordinate, not to the whole item: one of 200 by 30 keeps at
// most 30 by 30 free, and kItemKeepOutSide caps it further. A large callout thus doesn't clear the
// labels all around it.
QRectF VectorMapItem::itemBox(const QQuickItem *item, MapCoordinate at, const map::MapCamera &camera) const
{
    const std::optional<QPointF> p = camera.pointForCoordinate(at);
    if (!item || !p)
        return {};
    const double side = std::min({ item->width(), item->height(), kItemKeepOutSide });
    return QRectF(*p - QPointF(side / 2, side / 2), QSizeF(side, side));
}

// Takes the box of a marker before and after a change, both for the same camera, and places the
// labels again only if the result could differ. An empty box stands for a marker that is absent,
// so adding and removing go the same way as moving. Call it after the new state is stored, because
// placeLabels reads the markers afresh.
void VectorMapItem::markerMoved(const QRectF &before, const QRectF &after)
{
    if (!m_styleLoaded || before == after || (m_shownLabels.empty() && m_yieldedLabels.empty()))
        return;
    const map::MapCamera camera = m_ground->camera();
    const auto boxOf = [&camera](const VectorPlacedLabel &label) {
        const std::optional<QPointF> p = camera.pointForCoordinate(label.coordinate);
        return p ? map::rotatedLabelBounds(
                   *p + label.centreOffset, label.picture.deviceIndependentSize(), label.rotation)
                 : QRectF();
    };
    // Only a move that changes what yields places the labels again: a dot walking along a
    // corridor, or standing on a label that yielded to it, costs one test per label and frame,
    // not a placement.
    const bool covers = !after.isEmpty()
        && std::any_of(m_shownLabels.begin(), m_shownLabels.end(),
            [&](const VectorPlacedLabel &label) { return boxOf(label).intersects(after); });
    // With a yielded label at x 20 to 60, on the same row, a marker going from 0–24 to 0–18 frees
    // it. One going from 10–34 to 14–38 still covers it, so nothing is placed.
    const bool frees = !before.isEmpty()
        && std::any_of(m_yieldedLabels.begin(), m_yieldedLabels.end(), [&](const VectorPlacedLabel &label) {
               const QRectF box = boxOf(label);
               return box.intersects(before) && !box.intersects(after);
           });
    if (covers || frees)
        placeLabels();
}

// Places the labels of the symbol layers in one pass, since they compete for the same room, and
// replaces the former ones in m_top. The outcome is kept in m_shownLabels and m_yieldedLabels,
// which markerMoved tests against. It works from the stored label sources, so refreshLayer must
// have run for a changed layer first.
void VectorMapItem::placeLabels()
{
    std::vector<const std::vector<VectorLabelSource> *> layers;
    // Walks from the last style layer to the first, so the topmost layers are handed to the
    // placement first.
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        if (it->kind == LayerKind::symbol && !it->labels.empty())
            layers.push_back(&it->labels);
    }
    // With no sources but labels still on screen it must go on, to remove them.
    if (layers.empty() && m_labelIds.isEmpty())
        return;
    const map::MapCamera camera = m_ground->camera();
    m_yieldedLabels.clear();
    const std::vector<VectorPlacedLabel> placed = VectorLabels::place(
        layers, camera, m_pictures, devicePixelRatio(), markerBoxes(camera), &m_yieldedLabels);
    m_shownLabels = placed;
    for (map::MapAnnotationId id : std::as_const(m_labelIds))
        m_top->removeAnnotation(id);
    m_labelIds.clear();
    m_labelTexts.clear();
    for (const VectorPlacedLabel &label : placed) {
        map::MapAnnotation a;
        a.coordinate = label.coordinate;
        a.image = label.picture;
        a.zPriority = kLabelZ;
        a.enabled = false;
        a.rotation = label.rotation;
        a.centreOffset = label.centreOffset;
        const map::MapAnnotationId id = m_top->addAnnotation(a);
        if (id != 0) {
            m_labelIds.append(id);
            m_labelTexts.append(label.text);
        }
    }
}

QStringList VectorMapItem::labelsShown() const
{
    return m_labelTexts;
}

// Outside a window there is no screen to ask, so pictures are drawn for a ratio of 2.
qreal VectorMapItem::devicePixelRatio() const
{
    return window() ? window()->effectiveDevicePixelRatio() : 2.0;
}

bool VectorMapItem::hasLayer(const QString &layerId) const
{
    return m_styleLoaded && m_layerIndex.contains(layerId);
}

bool VectorMapItem::setSourceGeoJson(const QString &sourceId, const QByteArray &json)
{
    if (!m_styleLoaded || !m_sources.setGeoJson(sourceId, json))
        return false;
    refreshSource(sourceId);
    return true;
}

// Returns false while no style is loaded or when the source refuses the features; nothing is
// redrawn then. On success the layers that read this source are rebuilt before the call returns.
bool VectorMapItem::setSourceFeatures(const QString &sourceId, std::vector<mapstyle::StyleFeature> features)
{
    if (!m_styleLoaded || !m_sources.setFeatures(sourceId, std::move(features)))
        return false;
    refreshSource(sourceId);
    return true;
}

// Touches only the layers that read this source. Labels are placed once after the loop, so several
// symbol layers on one source cost a single placement.
void VectorMapItem::refreshSource(const QString &sourceId)
{
    const double zoom = m_ground->zoom();
    bool labels = false;
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (m_style.layers[i].source != sourceId)
            continue;
        refreshLayer(i, zoom);
        labels = labels || m_layers[i].kind == LayerKind::symbol;
    }
    if (labels)
        placeLabels();
}

bool VectorMapItem::addGeoJsonSource(const QString &sourceId)
{
    if (!m_styleLoaded || !m_style.addGeoJsonSource(sourceId))
        return false;
    m_sources.addGeoJson(sourceId);
    return true;
}

bool VectorMapItem::hasSource(const QString &sourceId) const
{
    return m_styleLoaded && m_style.source(sourceId) != nullptr;
}

// Inserting a layer shifts the indices after it, so the layer states are built anew. The source
// data in m_sources stays. The delegate is not told, as the style counts as loaded throughout.
bool VectorMapItem::addLayer(const QJsonObject &layer, const QString &beforeLayerId)
{
    if (!m_styleLoaded)
        return false;
    mapstyle::StyleError error;
    if (!m_style.insertLayer(layer, beforeLayerId, &error)) {
        qCWarning(lcVectorMap) << "vector map: a layer was not added:" << error.toString();
        return false;
    }
    // The bands follow the layer order, so they are laid out again; the switches set on
    // layers stay.
    QHash<QString, bool> visible;
    // m_style already holds the new layer here, but m_layerIndex and m_layers still match each
    // other in the old order. The switches must be read now, by id, before clearLayers empties
    // both.
    for (const auto &[id, index] : m_layerIndex.asKeyValueRange())
        visible.insert(id, m_layers[index].visible);
    clearLayers();
    buildLayers();
    // The new layer has no saved switch and keeps the visibility from its own definition. This has
    // to come before refreshLayers, which draws by these flags.
    for (std::size_t i = 0; i < m_layers.size(); ++i)
        m_layers[i].visible = visible.value(m_style.layers[i].id, m_layers[i].visible);
    refreshLayers(true);
    update();
    return true;
}

void VectorMapItem::setTapWaitsForDoubleTap(bool wait)
{
    m_ground->setTapWaitsForDoubleTap(wait);
}

void VectorMapItem::setClock(Clock *clock)
{
    m_ground->setClock(clock);
}

// Sets the switch only; the layer's zoom range still applies on top of it. The switch is part of
// the signature, so refreshLayer notices the change. It survives addLayer but not a new style,
// which starts from its own visibility values.
void VectorMapItem::setLayerVisible(const QString &layerId, bool visible)
{
    const auto it = m_layerIndex.constFind(layerId);
    if (!m_styleLoaded || it == m_layerIndex.constEnd() || m_layers[*it].visible == visible)
        return;
    m_layers[*it].visible = visible;
    refreshLayer(*it, m_ground->zoom());
    if (m_layers[*it].kind == LayerKind::symbol)
        placeLabels();
}

// Reports the switch, not whether the layer is drawn at the current zoom. An unknown id, or no
// loaded style, gives nullopt rather than false.
std::optional<bool> VectorMapItem::isLayerVisible(const QString &layerId) const
{
    const auto it = m_layerIndex.constFind(layerId);
    if (!m_styleLoaded || it == m_layerIndex.constEnd())
        return std::nullopt;
    return m_layers[*it].visible;
}

// Returns the hits from the topmost layer down, and within fill and line layers from the last
// feature back. Only layers named in layerIds are searched, so an empty list finds nothing. Fills
// are tested in degrees, lines in view points and extrusions by their own hit test; the other
// layer types give no hits.
QList<VectorFeature> VectorMapItem::visibleFeaturesAtPoint(QPointF point, const QStringList &layerIds) const
{
    QList<VectorFeature> out;
    if (!m_styleLoaded || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return out;
    const MapCamera camera = mapCamera();
    if (!camera.isValid())
        return out;
    const double zoom = camera.zoom;
    const std::optional<map::MapCoordinate> at = camera.coordinateForPoint(point);
    for (std::size_t i = m_layers.size(); i-- > 0;) {
        const mapstyle::StyleLayer &layer = m_style.layers[i];
        const LayerState &s = m_layers[i];
        if (!layerIds.contains(layer.id) || !layerShown(i, zoom))
            continue;
        const std::vector<mapstyle::StyleFeature> &features = m_sources.features(layer);
        if (layer.type == StyleLayerType::fillExtrusion && s.extrusion) {
            // A hit carries the index of its feature in the list the blocks were built from, which
            // is this same source list.
            for (const VectorExtrusions::Hit &hit : s.extrusion->extrusions().hits(point, camera))
                out.append(featureFor(layer.id, features[std::size_t(hit.feature)]));
            continue;
        }
        for (std::size_t j = features.size(); j-- > 0;) {
            const mapstyle::StyleFeature &f = features[j];
            if (!layer.passes(f, zoom))
                continue;
            bool hit = false;
            if (layer.type == StyleLayerType::fill && at) {
                const QPointF p(at->longitude, at->latitude);
                for (const mapstyle::StylePolygon &polygon : f.geometry.polygons)
                    hit = hit || map::MapHitTest::polygonContains(degreeRings(polygon), p);
            } else if (layer.type == StyleLayerType::line) {
                // The reach is in view points, so a thin line is as easy to tap at a low zoom as
                // at a high one. The width is evaluated per feature, because a style may derive it
                // from the properties.
                const double reach
                    = VectorPaint::number(layer, u"line-width", &f, zoom, 1) / 2 + kLineTapReach;
                auto near = [&](const mapstyle::StyleLine &line) {
                    QList<QPointF> points;
                    for (const mapstyle::StylePoint &q : line) {
                        if (const auto v = camera.pointForCoordinate({ q.y, q.x }))
                            points.append(*v);
                    }
                    return map::MapHitTest::distanceToPolyline(points, point) <= reach;
                };
                for (const mapstyle::StyleLine &line : f.geometry.lines)
                    hit = hit || near(line);
                // A line layer may also stroke polygons, so their rings count as lines: a tap near
                // the edge hits, one deep inside does not.
                for (const mapstyle::StylePolygon &polygon : f.geometry.polygons)
                    for (const mapstyle::StyleLine &ring : polygon)
                        hit = hit || near(ring);
            }
            if (hit)
                out.append(featureFor(layer.id, f));
        }
    }
    return out;
}

// ---- annotations ----

QList<map::MapAnnotationId> VectorMapItem::addAnnotations(const QList<map::MapAnnotation> &annotations)
{
    QList<map::MapAnnotationId> ids;
    for (const map::MapAnnotation &a : annotations)
        ids.append(m_top->addAnnotation(a));
    // Labels yield to the new pictures.
    if (!annotations.isEmpty() && m_styleLoaded)
        placeLabels();
    return ids;
}

// Ids of labels and discs are skipped: removing those pictures here would leave the lists that
// track them pointing at nothing.
void VectorMapItem::removeAnnotations(const QList<map::MapAnnotationId> &ids)
{
    for (map::MapAnnotationId id : ids) {
        if (!isOwnPicture(id))
            m_top->removeAnnotation(id);
    }
    // Labels that yielded to a removed picture come back.
    if (!ids.isEmpty() && m_styleLoaded)
        placeLabels();
}

// Both boxes use one camera, so they differ only by the annotation itself. The first must be taken
// before the update, as the old picture and place are gone afterwards.
void VectorMapItem::updateAnnotation(map::MapAnnotationId id, const map::MapAnnotation &annotation)
{
    if (isOwnPicture(id))
        return;
    const map::MapCamera camera = m_ground->camera();
    const QRectF before = annotationBox(id, camera);
    m_top->updateAnnotation(id, annotation);
    markerMoved(before, annotationBox(id, camera));
}

void VectorMapItem::moveAnnotation(map::MapAnnotationId id, MapCoordinate coordinate)
{
    if (isOwnPicture(id))
        return;
    const map::MapCamera camera = m_ground->camera();
    const QRectF before = annotationBox(id, camera);
    m_top->moveAnnotation(id, coordinate);
    markerMoved(before, annotationBox(id, camera));
}

QList<map::MapAnnotationId> VectorMapItem::annotationIds() const
{
    QList<map::MapAnnotationId> ids = m_top->annotationIds();
    ids.removeIf([this](map::MapAnnotationId id) { return isOwnPicture(id); });
    return ids;
}

std::optional<map::MapAnnotation> VectorMapItem::annotation(map::MapAnnotationId id) const
{
    if (isOwnPicture(id))
        return std::nullopt;
    return m_top->annotation(id);
}

// Places an item or moves one already placed. The list m_placedItems exists beside m_top so that
// labels can keep clear of the items. It is updated before markerMoved, whose placement reads it
// through markerBoxes.
void VectorMapItem::placeItem(QQuickItem *item, MapCoordinate coordinate)
{
    if (!item || !coordinate.isValid()) {
        m_top->placeItem(item, coordinate); // which tells what was wrong
        return;
    }
    const map::MapCamera camera = m_ground->camera();
    // Entries whose item has been destroyed are dropped here. It must happen before the search,
    // since removing entries would invalidate the iterator.
    m_placedItems.removeIf([](const auto &placed) { return !placed.first; });
    auto it = std::find_if(m_placedItems.begin(), m_placedItems.end(),
        [item](const auto &placed) { return placed.first == item; });
    QRectF before;
    if (it == m_placedItems.end()) {
        m_placedItems.append({ item, coordinate });
    } else {
        before = itemBox(item, it->second, camera);
        it->second = coordinate;
    }
    m_top->placeItem(item, coordinate);
    // A hidden item counts as an empty box, in line with markerBoxes, which skips hidden items.
    markerMoved(before, item->isVisible() ? itemBox(item, coordinate, camera) : QRectF());
}

// The entry is erased before markerMoved, otherwise the new placement would still keep clear of
// the item. An item that isn't in the list is passed on to m_top without touching the labels.
void VectorMapItem::releaseItem(QQuickItem *item)
{
    const auto it = std::find_if(m_placedItems.begin(), m_placedItems.end(),
        [item](const auto &placed) { return placed.first == item; });
    if (it != m_placedItems.end()) {
        const QRectF before = itemBox(item, it->second, m_ground->camera());
        m_placedItems.erase(it);
        markerMoved(before, {});
    }
    m_top->releaseItem(item);
}

// ---- camera ----

MapCamera VectorMapItem::mapCamera() const
{
    return m_ground->camera();
}

// Jumps at once and ends a running animation, which would otherwise move the camera back on its
// next tick. Unlike moveCamera it posts no regionWillChange.
void VectorMapItem::setMapCamera(const MapCamera &camera)
{
    m_animation.reset();
    m_ground->setCamera(camera, false);
}

MapCoordinate VectorMapItem::centerCoordinate() const
{
    return m_ground->camera().centre;
}

double VectorMapItem::zoomLevel() const
{
    return m_ground->zoom();
}

double VectorMapItem::direction() const
{
    return m_ground->bearing();
}

double VectorMapItem::pitch() const
{
    return m_ground->pitch();
}

// The altitude isn't stored; it is worked out from zoom, pitch, latitude and the item's size, so
// the same zoom gives another altitude after a resize.
VectorCamera VectorMapItem::camera() const
{
    const MapCamera c = mapCamera();
    return { c.centre, VectorCameraMath::altitudeForZoom(c.zoom, c.pitch, c.centre.latitude, size()), c.pitch,
        c.bearing };
}

void VectorMapItem::setZoomLimits(double minimum, double maximum)
{
    m_ground->setZoomLimits(minimum, maximum);
}

void VectorMapItem::setCenterCoordinate(MapCoordinate centre, double zoom, bool animated)
{
    MapCamera c = mapCamera();
    c.centre = centre;
    c.zoom = zoom;
    moveCamera(c, animated ? kAnimatedMoveSeconds : 0);
}

void VectorMapItem::setCenterCoordinate(MapCoordinate centre, double zoom, double direction, bool animated)
{
    MapCamera c = mapCamera();
    c.centre = centre;
    c.zoom = zoom;
    c.bearing = direction;
    moveCamera(c, animated ? kAnimatedMoveSeconds : 0);
}

void VectorMapItem::setDirection(double direction, bool animated)
{
    MapCamera c = mapCamera();
    c.bearing = direction;
    moveCamera(c, animated ? kAnimatedMoveSeconds : 0);
}

VectorInsets VectorMapItem::contentInset() const
{
    const QMarginsF m = mapCamera().contentInset;
    return { m.top(), m.left(), m.bottom(), m.right() };
}

// VectorInsets runs top, left, bottom, right, while QMarginsF takes left, top, right, bottom:
// insets of 10, 20, 30, 40 become QMarginsF(20, 10, 40, 30).
void VectorMapItem::setContentInset(const VectorInsets &inset)
{
    m_ground->setContentInset(QMarginsF(inset.left, inset.top, inset.right, inset.bottom));
}

// Bearing and pitch are set to zero before the fit, so the bounds are fitted to a flat map with
// north up, and the camera ends that way. The padding applies to this fit only; moveCamera puts
// the lasting content inset back.
void VectorMapItem::setVisibleCoordinateBounds(
    MapCoordinate southWest, MapCoordinate northEast, const VectorInsets &padding, bool animated)
{
    if (!southWest.isValid() || !northEast.isValid())
        return;
    MapCamera c = mapCamera();
    c.bearing = 0;
    c.pitch = 0;
    c = c.fitting(
        { southWest, northEast }, QMarginsF(padding.left, padding.top, padding.right, padding.bottom));
    moveCamera(c, animated ? kAnimatedMoveSeconds : 0);
}

// A duration that is not finite becomes 0, and moveCamera jumps for 0 or less.
void VectorMapItem::setCamera(const VectorCamera &camera, double durationSeconds)
{
    const MapCamera c = VectorCameraMath::toMapCamera(camera, size(), contentInset());
    moveCamera(c, std::isfinite(durationSeconds) ? durationSeconds : 0);
}

double VectorMapItem::metresPerPoint(double latitude) const
{
    return map::WebMercator::metresPerPoint(latitude, m_ground->zoom());
}

std::optional<QPointF> VectorMapItem::pointForCoordinate(MapCoordinate coordinate) const
{
    return m_ground->pointForCoordinate(coordinate);
}

std::optional<MapCoordinate> VectorMapItem::coordinateForPoint(QPointF point) const
{
    return m_ground->coordinateForPoint(point);
}

// The way for programmatic moves that are reported to the delegate. View size and inset are taken
// from the item, whatever the target carries. The move is animated only if there is a ticker or a
// window to get one from; otherwise it jumps. A new animated move replaces a running one and
// starts from where the camera is now.
void VectorMapItem::moveCamera(MapCamera target, double seconds)
{
    target.viewSize = size();
    target.contentInset = mapCamera().contentInset;
    // Before the item has been laid out its size is empty, which alone can make the camera
    // invalid. Such a target is let through as long as its numbers are finite, so a camera can be
    // set before the first layout.
    if (!target.isValid()
        && !(target.viewSize.isEmpty() && std::isfinite(target.zoom) && std::isfinite(target.centre.latitude)
            && std::isfinite(target.centre.longitude) && std::isfinite(target.bearing)
            && std::isfinite(target.pitch))) {
        qCWarning(lcVectorMap) << "vector map: a camera with a value that is not finite was ignored";
        return;
    }
    const bool animated = seconds > 0 && (m_ticker || window());
    // Posted before the camera is touched. Posted calls are delivered in order, so the delegate
    // hears of the start before any change or end that this move posts.
    post([animated](VectorMapDelegate &d) { d.regionWillChange(ReasonProgrammatic, animated); });
    m_lastMoveAnimated = animated;
    if (!animated) {
        m_animation.reset();
        m_ground->setCamera(target, false);
        return;
    }
    m_animation = CameraAnimation { mapCamera(), target.normalized(), seconds, std::nullopt };
    startTicker();
}

// A ticker given here takes precedence over the item's own and is not owned. Passing null goes
// back to a ticker made from the window, which startTicker creates when next needed.
void VectorMapItem::setFrameTicker(FrameTicker *ticker)
{
    if (m_ticker)
        disconnect(m_ticker, nullptr, this, nullptr);
    m_ticker = ticker;
    if (m_ticker)
        connect(m_ticker, &FrameTicker::tick, this, &VectorMapItem::onTick);
}

void VectorMapItem::startTicker()
{
    if (!m_ticker && window()) {
        // An own ticker can be left over when setFrameTicker has cleared m_ticker since; it is
        // replaced rather than leaked.
        delete m_ownTicker;
        m_ownTicker = new QuickWindowFrameTicker(window(), this);
        m_ticker = m_ownTicker;
        connect(m_ticker, &FrameTicker::tick, this, &VectorMapItem::onTick);
    }
    if (m_ticker)
        m_ticker->start();
}

// Each tick sets the eased camera for its share of the duration. The first tick gives the start
// time, so waiting for a frame doesn't use up the move: with a start at 10.0 s and 0.35 s to go, a
// tick at 10.07 s gives t = 0.2.
void VectorMapItem::onTick(double timestamp, double)
{
    if (!m_animation) {
        if (m_ticker)
            m_ticker->stop();
        return;
    }
    if (!m_animation->start)
        m_animation->start = timestamp;
    const double t = (timestamp - *m_animation->start) / m_animation->seconds;
    if (t >= 1.0) {
        const MapCamera target = m_animation->to;
        // Cleared before the final camera is set, because onGroundRegionChanged takes a change
        // during an animation for a step. This last one has to count as the end, which refreshes
        // the layers and posts regionDidChange.
        m_animation.reset();
        if (m_ticker)
            m_ticker->stop();
        m_ground->setCamera(target, false);
        return;
    }
    m_ground->setCamera(MapCamera::eased(m_animation->from, m_animation->to, t), false);
    // The ticker may be shared (the own position's glide runs on it too), and another user may
    // stop it in this same tick once its own work settled: the move would then freeze half way.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_animation && m_ticker && !m_ticker->isRunning())
                m_ticker->start();
        },
        Qt::QueuedConnection);
}

// ---- region events ----

void VectorMapItem::post(std::function<void(VectorMapDelegate &)> call)
{
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
            if (m_delegate)
                call(*m_delegate);
        },
        Qt::QueuedConnection);
}

void VectorMapItem::onGesture(map::MapGesture gesture)
{
    // The user's hand wins over a programmatic move; the next tick finds no animation and stops
    // the ticker.
    m_animation.reset();
    std::uint32_t reason = ReasonGesturePan;
    switch (gesture) {
    case map::MapGesture::Pan:
    case map::MapGesture::Keys:
        reason = ReasonGesturePan;
        break;
    case map::MapGesture::Pinch:
        reason = ReasonGesturePinch;
        break;
    case map::MapGesture::Rotate:
        reason = ReasonGestureRotate;
        break;
    case map::MapGesture::Tilt:
        reason = ReasonGestureTilt;
        break;
    case map::MapGesture::DoubleTap:
    case map::MapGesture::Wheel:
        reason = ReasonGestureZoomIn;
        break;
    }
    // Without this, a gesture that interrupts an animated move would end with regionDidChange
    // reporting an animation.
    m_lastMoveAnimated = false;
    post([reason](VectorMapDelegate &d) { d.regionWillChange(reason, false); });
}

// Gathers the changes of one event loop turn into a single regionIsChanging.
void VectorMapItem::onGroundRegionChanging()
{
    if (m_changingPosted)
        return;
    m_changingPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the call, so a camera change the delegate makes in it can post the
            // next notice.
            m_changingPosted = false;
            if (m_delegate)
                m_delegate->regionIsChanging();
        },
        Qt::QueuedConnection);
}

// Layers and labels are rebuilt here, at the end of a change, and not for each step; between steps
// only the cameras of the mirrors follow.
void VectorMapItem::onGroundRegionChanged()
{
    if (m_animation) {
        // A step of our own animation: the change has not ended.
        onGroundRegionChanging();
        return;
    }
    refreshLayers(true);
    const bool animated = m_lastMoveAnimated;
    m_lastMoveAnimated = false;
    post([animated](VectorMapDelegate &d) { d.regionDidChange(animated); });
}

// The tap arrives at the ground map, but annotations live in m_top, which takes no input, so it is
// asked here. Both views have the same size and camera, so the point holds for both. A tap is
// reported either as a selection or as a plain tap, not as both.
void VectorMapItem::onGroundTap(QPointF point)
{
    if (const std::optional<map::MapAnnotationId> id = m_top->annotationAt(point)) {
        const map::MapAnnotationId hit = *id;
        post([hit](VectorMapDelegate &d) { d.didSelectAnnotation(hit); });
        return;
    }
    post([point](VectorMapDelegate &d) { d.didTap(point); });
}

// Copies the ground map's camera and inset to the bands and m_top, so that the stacked views line
// up as one map. It runs on each cameraChanged, after a resize and after the bands are rebuilt.
void VectorMapItem::syncMirrors()
{
    const MapCamera camera = m_ground->camera();
    for (QQuickItem *band : std::as_const(m_bands)) {
        if (auto *view = qobject_cast<MapView *>(band)) {
            view->setContentInset(camera.contentInset);
            view->setCamera(camera, false);
        } else if (auto *extrusion = qobject_cast<VectorExtrusionItem *>(band)) {
            extrusion->setCamera(camera);
        }
    }
    m_top->setContentInset(camera.contentInset);
    m_top->setCamera(camera, false);
}

// May be called before a style is there: the map is kept in m_baseMap and applyStyle hands it on
// after resetting the sources.
void VectorMapItem::setBaseMap(const std::optional<map::BaseMap> &baseMap)
{
    m_baseMap = baseMap;
    m_sources.setBaseMap(m_baseMap);
    refreshLayers(true);
}

// ---- drawing ----

QSGNode *VectorMapItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    std::optional<map::MapColor> background;
    if (m_styleLoaded) {
        const double zoom = m_ground->zoom();
        for (std::size_t i = 0; i < m_layers.size(); ++i) {
            if (m_layers[i].kind != LayerKind::background || !layerShown(i, zoom))
                continue;
            const mapstyle::StyleLayer &layer = m_style.layers[i];
            const double opacity
                = std::clamp(VectorPaint::number(layer, u"background-opacity", nullptr, zoom, 1), 0.0, 1.0);
            background
                = VectorPaint::color(layer, u"background-color", nullptr, zoom, map::MapColor::fromRgb(0))
                      .withAlpha(float(opacity));
        }
    }
    // Returning null tells the scene graph that the item has no node now, so the old one has to be
    // deleted here.
    if (!background || !background->isVisible()) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGSimpleRectNode *>(old);
    if (!node)
        node = new QSGSimpleRectNode;
    node->setRect(boundingRect());
    node->setColor(QColor::fromRgbF(background->red, background->green, background->blue, background->alpha));
    return node;
}

// The children aren't anchored and get their size here. The cameras are copied only after every
// view has its new size, because the same camera shows another area in a view of another size.
void VectorMapItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    m_ground->setSize(newGeometry.size());
    m_top->setSize(newGeometry.size());
    m_overlay->setSize(newGeometry.size());
    for (QQuickItem *band : std::as_const(m_bands)) {
        if (auto *extrusion = qobject_cast<VectorExtrusionItem *>(band))
            extrusion->setViewSize(newGeometry.size());
        else
            band->setSize(newGeometry.size());
    }
    syncMirrors();
    update();
}

// The own ticker is tied to the window it was made for, so it is dropped when the item changes
// windows. A ticker from setFrameTicker stays in use.
void VectorMapItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange && m_ownTicker) {
        // The old window's frames drive nothing any more; a new ticker follows the new window.
        if (m_ticker == m_ownTicker)
            m_ticker = nullptr;
        m_ownTicker->deleteLater();
        m_ownTicker = nullptr;
        if (m_animation)
            QTimer::singleShot(0, this, [this] {
                if (m_animation)
                    startTicker();
            });
    }
    QQuickItem::itemChange(change, value);
}

} // namespace qvn::vectormap

#include "moc_vectormapitem.cpp"
