// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectorlabels.h"

#include "platform/map/linelabelplacement.h"
#include "platform/mapstyle/symbolplacement.h"
#include "platform/vectormap/vectorpaint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace qvn::vectormap {

using map::MapCoordinate;
using mapstyle::StyleFeature;
using mapstyle::StyleGeometryType;

namespace {

QColor qcolor(const map::MapColor &c)
{
    return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha);
}

/// Greedy word wrap at `width` pixels; a line break in the text always starts a new line.
QStringList wrap(const QString &text, const QFontMetricsF &metrics, double width)
{
    // Words are added to the line until the next one would pass `width`. With words 40 wide,
    // spaces 5 wide and a width of 100, two words take 85 and stay together, and a third (130)
    // starts a new line.
    QStringList lines;
    for (const QString &paragraph : text.split(u'\n', Qt::SkipEmptyParts)) {
        QString line;
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            // The isEmpty() test lets a single word wider than `width` have a line to itself;
            // without it an empty line would be added before that word. Such a word is not broken,
            // so a line can be wider than asked.
            if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
        }
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

/// The text with its white space made single within each line and blank lines dropped; the
/// line breaks a label asks for stay.
QString simplifiedLines(const QString &text)
{
    // Since blank lines go, a line break left in the result has text on both sides. place() relies
    // on this when it cuts a label at its first break, and sources() takes an empty result to mean
    // no label.
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines.join(u'\n');
}

// The result may lie outside a concave ring; place() then finds that the label's box does not fit
// and leaves it out. An empty ring gives NaN, which sources() puts to isValid().
MapCoordinate ringMiddle(const mapstyle::StyleLine &ring)
{
    // Area-weighted centroid about the first point (absolute degrees would cancel out); the
    // box's middle for a ring without area.
    if (ring.empty())
        return { NAN, NAN };
    const mapstyle::StylePoint o = ring.front();
    double a = 0, cx = 0, cy = 0;
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
        const double px = ring[i].x - o.x, py = ring[i].y - o.y;
        // The index wraps round, so an open ring is closed here. A ring that repeats its first
        // point adds an edge of no length, which changes nothing.
        const double qx = ring[(i + 1) % n].x - o.x, qy = ring[(i + 1) % n].y - o.y;
        const double cross = px * qy - qx * py;
        a += cross;
        cx += (px + qx) * cross;
        cy += (py + qy) * cross;
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    // `a` is twice the signed area. Its sign depends on the winding, but the sums below carry the
    // same sign, so either direction gives the same centre.
    if (std::abs(a) < 1e-18)
        return { o.y + (minY + maxY) / 2, o.x + (minX + maxX) / 2 };
    // The centroid divides by six times the area, which is 3 * a. A square of side 2 starting at
    // its lower left corner has a = 8 and cx = 24, so its centre lies 24 / 24 = 1 from that
    // corner.
    return { o.y + cy / (3 * a), o.x + cx / (3 * a) };
}

} // namespace

// Whatever changes the drawn picture must go into the key, or picture() would return the image of
// another look. The device pixel ratio is left out because picture() empties its store when that
// changes.
QByteArray VectorLabelLook::key() const
{
    // The values' own bytes: a key is made for every label each time labels are placed (the
    // end of every camera change), and formatting eleven numbers as text cost more than the
    // placement itself.
    const std::array<double, 4> numbers { size, haloWidth, letterSpacing, maxWidth };
    // The colours are copied as raw memory, so MapColor has to stay a plain value without pointers
    // or padding bytes; otherwise equal colours could give different keys.
    const std::array<map::MapColor, 2> colours { color, halo };
    QByteArray key;
    key.reserve(qsizetype(sizeof numbers + sizeof colours + 2 * (text.size() + font.size()) + 8));
    key.append(reinterpret_cast<const char *>(numbers.data()), qsizetype(sizeof numbers));
    key.append(reinterpret_cast<const char *>(colours.data()), qsizetype(sizeof colours));
    // Each text is preceded by its length, so the border between font and text is part of the key:
    // "ab" with "c" differs from "a" with "bc".
    const auto appendText = [&key](const QString &value) {
        const qsizetype length = value.size();
        key.append(reinterpret_cast<const char *>(&length), qsizetype(sizeof length));
        key.append(reinterpret_cast<const char *>(value.constData()), 2 * length);
    };
    appendText(font);
    appendText(text);
    return key;
}

QFont VectorLabelPictures::fontFor(const QString &fontStack, double size)
{
    QFont font(QStringLiteral("Noto Sans"));
    // Pixel sizes are whole numbers in QFont, so 15.6 becomes 16, and at least 1 because Qt
    // refuses a size of zero. picture() still uses the unrounded size for line height, wrapping
    // and letter spacing.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    // Bold and italic are looked for separately and with exact case, so a stack naming both gets
    // both.
    if (fontStack.contains(u"Bold"))
        font.setWeight(QFont::Bold);
    if (fontStack.contains(u"Italic"))
        font.setItalic(true);
    return font;
}

// The reference points into the hash, and a later call may insert or clear, so copy the image
// before asking for another. The copy is cheap, as QImage shares its pixels.
const QImage &VectorLabelPictures::picture(const VectorLabelLook &look, qreal devicePixelRatio)
{
    // Pictures for just one ratio are held at a time. Since the ratio is not in the key, keeping
    // the old ones would return images of the wrong resolution.
    if (devicePixelRatio != m_devicePixelRatio) {
        m_pictures.clear();
        m_devicePixelRatio = devicePixelRatio;
    }
    const QByteArray key = look.key();
    const auto it = m_pictures.constFind(key);
    if (it != m_pictures.constEnd())
        return *it;

    QFont font = fontFor(look.font, look.size);
    // Ems become pixels: 0.1 at size 16 is 1.6. This has to come before the metrics are made,
    // since they keep the font as it was given and would otherwise measure lines too narrow or too
    // wide.
    if (look.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, look.letterSpacing * look.size);
    const QFontMetricsF metrics(font);
    const QStringList lines = wrap(look.text, metrics, look.maxWidth * look.size);
    const double lineHeight = look.size * 1.2;
    double width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // Room on each side for the halo, plus one pixel for antialiased edges. A halo of 1.5 gives a
    // margin of 3.
    const double margin = std::ceil(look.haloWidth) + 1;
    const QSizeF size(width + 2 * margin, lineHeight * double(lines.size()) + 2 * margin);
    // The image is sized in device pixels, while the drawing below stays in logical ones once the
    // ratio is set on the image. The lower bound of one pixel keeps the image from being null.
    QImage image(
        (size * devicePixelRatio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainterPath path;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double x = margin + (width - metrics.horizontalAdvance(lines[i])) / 2;
        // The baseline that centres the font's height within its line: half the space left over,
        // then the ascent. When the font is taller than 1.2 times the size, that space is negative
        // and the text moves up a little.
        const double y
            = margin + lineHeight * double(i) + (lineHeight - metrics.height()) / 2 + metrics.ascent();
        path.addText(QPointF(x, y), font, lines[i]);
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The halo goes first. Its pen is twice the halo width because a stroke is centred on the
    // glyph outline, and the inner half is then covered by the filled text. In the other order the
    // halo would eat into the letters.
    if (look.haloWidth > 0 && look.halo.isVisible()) {
        painter.setPen(
            QPen(qcolor(look.halo), 2 * look.haloWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(qcolor(look.color));
    painter.drawPath(path);
    painter.end();
    return *m_pictures.insert(key, image);
}

namespace {

/// Whether every corner of `box` (screen points) lies inside `ring` as the camera draws it
/// (even-odd rule). Text inside a convex room then stays inside; a ring partly off the camera
/// fits nothing.
bool fitsInside(const QRectF &box, const std::vector<MapCoordinate> &ring, const map::MapCamera &camera)
{
    // An empty ring holds no corner and gives false, so place() asks whether there is an area
    // before it calls this for a label without one.
    QPolygonF screen;
    screen.reserve(qsizetype(ring.size()));
    for (const MapCoordinate &c : ring) {
        const std::optional<QPointF> p = camera.pointForCoordinate(c);
        if (!p)
            return false;
        screen.append(*p);
    }
    for (const QPointF &corner : { box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight() })
        if (!screen.containsPoint(corner, Qt::OddEvenFill))
            return false;
    return true;
}

/// Whether `box` stays off every picture drawn over the map.
bool clear(const QRectF &box, const std::vector<QRectF> &keepOut)
{
    // Rectangles that share only an edge do not intersect in QRectF, so a label may stand right
    // against a marker.
    return std::none_of(
        keepOut.begin(), keepOut.end(), [&box](const QRectF &marker) { return marker.intersects(box); });
}

/// How far the picture's centre lies from the point for an anchor: "bottom" puts the label's
/// lower edge on the point, so its centre half a height above.
QPointF anchorShift(const QString &anchor, QSizeF size)
{
    // For a picture 80 by 20, "bottom-left" gives (40, -10): the centre moves right and up, y
    // growing downwards. "center", or a text with none of these words, leaves the centre on the
    // point.
    QPointF shift;
    if (anchor.contains(u"bottom"))
        shift.ry() = -size.height() / 2;
    else if (anchor.startsWith(u"top"))
        shift.ry() = size.height() / 2;
    if (anchor.endsWith(u"left"))
        shift.rx() = size.width() / 2;
    else if (anchor.endsWith(u"right"))
        shift.rx() = -size.width() / 2;
    return shift;
}

/// A feature id as a lookup key: texts and numbers (a number and its text are different ids);
/// nothing for a feature without one.
std::optional<QString> idKey(const mapstyle::StyleValue &id)
{
    if (id.kind() == mapstyle::StyleValue::Kind::string)
        return QLatin1Char('s') + id.toString();
    // Seventeen significant digits are enough to tell any two different doubles apart, so large
    // ids do not merge.
    if (id.kind() == mapstyle::StyleValue::Kind::number)
        return QLatin1Char('n') + QString::number(id.toNumber(), 'g', 17);
    return std::nullopt;
}

/// The outer rings of a source's polygon features by id: a point feature with the same id is
/// that polygon's label point (a building's name), and its label stays inside the ring that
/// holds the point (else the first).
QHash<QString, std::vector<const mapstyle::StyleLine *>> ringsById(const std::vector<StyleFeature> &features)
{
    // The pointers lead into `features`, so the map may be used only while that vector lives
    // unchanged; sources() keeps it for one call and copies the coordinates it needs. The layer's
    // filter is not asked here, so a polygon the layer refuses can still bound a point's label.
    QHash<QString, std::vector<const mapstyle::StyleLine *>> rings;
    for (const StyleFeature &f : features) {
        if (f.geometry.type != StyleGeometryType::polygon)
            continue;
        const std::optional<QString> key = idKey(f.id);
        if (!key)
            continue;
        for (const mapstyle::StylePolygon &polygon : f.geometry.polygons)
            if (!polygon.empty())
                rings[*key].push_back(&polygon.front());
    }
    return rings;
}

// Works in longitude and latitude, since no camera is known yet. Only the ring given counts: a
// point in one of the polygon's holes is still held.
bool ringHolds(const mapstyle::StyleLine &ring, const mapstyle::StylePoint &p)
{
    QPolygonF polygon;
    polygon.reserve(qsizetype(ring.size()));
    for (const mapstyle::StylePoint &q : ring)
        polygon.append(QPointF(q.x, q.y));
    return polygon.containsPoint(QPointF(p.x, p.y), Qt::OddEvenFill);
}

} // namespace

std::vector<VectorLabelSource> VectorLabels::sources(
    const mapstyle::StyleLayer &layer, const std::vector<StyleFeature> &features, double zoom)
{
    std::vector<VectorLabelSource> out;
    if (layer.type != mapstyle::StyleLayerType::symbol)
        return out;
    // Read for the layer as a whole, without a feature, so its labels all follow the same
    // placement.
    const bool alongLine = VectorPaint::text(layer, u"symbol-placement", nullptr, zoom) == u"line";
    VectorLayerPaint paint(layer, zoom);
    const QHash<QString, std::vector<const mapstyle::StyleLine *>> labelledRings = ringsById(features);
    for (const StyleFeature &f : features) {
        if (!layer.passes(f, zoom))
            continue;
        VectorLabelSource s;
        s.look.text = simplifiedLines(paint.text(u"text-field", &f));
        if (s.look.text.isEmpty())
            continue;
        const std::optional<mapstyle::StyleValue> font = paint.value(u"text-font", &f);
        // Only the first entry of the font array is used. Without a usable array the font stays
        // empty, and fontFor() then gives the regular style.
        if (font && font->kind() == mapstyle::StyleValue::Kind::array && !font->toArray().isEmpty())
            s.look.font = font->toArray().first().toString();
        // The size is bounded here, as are halo, spacing and wrap width below, because picture()
        // allocates an image from these numbers.
        s.look.size = std::clamp(paint.number(u"text-size", &f, 16), 1.0, 200.0);
        s.look.color = paint.color(u"text-color", &f, map::MapColor::fromRgb(0));
        s.look.halo = paint.color(u"text-halo-color", &f, {});
        s.look.haloWidth = std::clamp(paint.number(u"text-halo-width", &f, 0), 0.0, 20.0);
        s.look.letterSpacing = std::clamp(paint.number(u"text-letter-spacing", &f, 0), -1.0, 5.0);
        s.look.maxWidth = std::clamp(paint.number(u"text-max-width", &f, 10), 1.0, 100.0);
        s.padding = std::max(0.0, paint.number(u"text-padding", &f, 2));
        s.sortKey = paint.number(u"symbol-sort-key", &f, 0);
        // Only a real boolean true switches a flag on; a missing value, a number or a text counts
        // as false.
        const auto flag = [&](QStringView name) {
            const std::optional<mapstyle::StyleValue> v = paint.value(name, &f);
            return v && v->kind() == mapstyle::StyleValue::Kind::boolean && v->toBool();
        };
        s.allowOverlap = flag(u"text-allow-overlap");
        s.ignorePlacement = flag(u"text-ignore-placement");
        s.avoidEdges = flag(u"symbol-avoid-edges");
        s.textAnchor = paint.text(u"text-anchor", &f);
        // Anything but two finite numbers leaves the offset at zero. The limits are in ems, so the
        // offset still grows with the text size.
        if (const std::vector<double> offset = paint.numbers(u"text-offset", &f);
            offset.size() == 2 && std::isfinite(offset[0]) && std::isfinite(offset[1]))
            s.offsetEms = QPointF(std::clamp(offset[0], -100.0, 100.0), std::clamp(offset[1], -100.0, 100.0));
        const mapstyle::StyleGeometry &g = f.geometry;
        // A feature with several points gets one label, at its first point.
        if (g.type == StyleGeometryType::point && !g.points.empty()) {
            s.anchor = { g.points.front().y, g.points.front().x };
            if (const std::optional<QString> key = idKey(f.id)) {
                if (const auto found = labelledRings.constFind(*key); found != labelledRings.cend()) {
                    const mapstyle::StyleLine *ring = found->front();
                    // A feature may have several outer rings under one id, such as a building in
                    // separate parts. Starting from the first ring means the label is still
                    // bounded when no ring holds the point.
                    for (const mapstyle::StyleLine *candidate : *found)
                        if (ringHolds(*candidate, g.points.front())) {
                            ring = candidate;
                            break;
                        }
                    for (const mapstyle::StylePoint &p : *ring)
                        s.area.push_back({ p.y, p.x });
                }
            }
        } else if (g.type == StyleGeometryType::polygon && !g.polygons.empty()
            && !g.polygons.front().empty()) {
            // Only the first polygon of the feature is labelled. Its outer ring gives both the
            // anchor and the area the label must fit into.
            s.anchor = ringMiddle(g.polygons.front().front());
            for (const mapstyle::StylePoint &p : g.polygons.front().front())
                s.area.push_back({ p.y, p.x });
        } else if (g.type == StyleGeometryType::lineString && !g.lines.empty()) {
            // The longest part carries the label.
            const auto longest = std::max_element(g.lines.begin(), g.lines.end(),
                [](const auto &a, const auto &b) { return a.size() < b.size(); });
            // The part chosen above is the one with the most points, whatever its length on the
            // ground. The line is copied for both placements, but place() reads it only when
            // `alongLine` is set.
            for (const mapstyle::StylePoint &p : *longest)
                s.line.push_back({ p.y, p.x });
            if (alongLine) {
                s.alongLine = true;
            } else {
                const mapstyle::StylePoint &m = (*longest)[longest->size() / 2];
                s.anchor = { m.y, m.x };
            }
        } else {
            continue;
        }
        // A label along a line has no anchor yet, because place() finds its spot for each camera;
        // any other label needs a valid one.
        if (!s.alongLine && !s.anchor.isValid())
            continue;
        out.push_back(std::move(s));
    }
    return out;
}

// Builds a picture and a screen box for each label, drops those that cannot show, and lets
// SymbolPlacement settle overlaps among the rest. The results hold map coordinates and offsets
// instead of screen points.
std::vector<VectorPlacedLabel> VectorLabels::place(
    const std::vector<const std::vector<VectorLabelSource> *> &layers, const map::MapCamera &camera,
    VectorLabelPictures &pictures, qreal devicePixelRatio, const std::vector<QRectF> &keepOut,
    std::vector<VectorPlacedLabel> *yielded)
{
    struct Pending
    {
        // Points into the caller's layers, which must stay unchanged until this call returns.
        const VectorLabelSource *source = nullptr;
        MapCoordinate coordinate;
        double rotation = 0;
        QPointF centreOffset;
        QRectF box;
        QImage picture;
        QString text; ///< the text shown when it is not the whole of the source's
    };
    // The two lists run in parallel: entry i of one belongs to entry i of the other, and the
    // results are matched by that index. Always append to both together.
    std::vector<Pending> pending;
    std::vector<mapstyle::SymbolCandidate> candidates;
    if (!camera.isValid())
        return {};
    const QRectF view(QPointF(0, 0), camera.viewSize);
    for (const std::vector<VectorLabelSource> *layer : layers) {
        // Within a layer by sort key, ties in feature order; layers keep their order. The
        // placement takes candidates by key, so each gets its position as its key.
        std::vector<const VectorLabelSource *> order;
        for (const VectorLabelSource &s : *layer)
            order.push_back(&s);
        // NaN keys go last. A plain < would make NaN equivalent to every key, which is not a
        // consistent order and is not allowed for a sort.
        std::stable_sort(order.begin(), order.end(), [](const auto *a, const auto *b) {
            return std::isnan(b->sortKey) ? !std::isnan(a->sortKey) : a->sortKey < b->sortKey;
        });
        for (const VectorLabelSource *s : order) {
            Pending p;
            p.source = s;
            // The picture is needed before it is known whether the label shows, because its size
            // decides that.
            p.picture = pictures.picture(s->look, devicePixelRatio);
            const QSizeF size = p.picture.deviceIndependentSize();
            if (s->alongLine) {
                QList<QPointF> screen;
                screen.reserve(qsizetype(s->line.size()));
                // The screen list must have one entry for each point of the line, since the
                // segment index found below is used on `s->line` as well. Leaving out a hidden
                // point would shift the later indices.
                for (const auto &c : s->line) {
                    // A point the camera cannot show breaks the line; its segments carry nothing.
                    screen.append(camera.pointForCoordinate(c).value_or(QPointF(qQNaN(), qQNaN())));
                }
                const std::optional<map::LineLabelPlacement> along
                    = map::placeAlongLongestSegment(screen, size.width());
                if (!along)
                    continue;
                const std::size_t i = std::size_t(along->segment);
                p.rotation = along->angleDegrees;
                // The label is tied to the middle of its segment on the map, taken as the mean of
                // the two ends. `centreOffset` stays zero for these labels.
                p.coordinate = { (s->line[i].latitude + s->line[i + 1].latitude) / 2,
                    (s->line[i].longitude + s->line[i + 1].longitude) / 2 };
                p.box = map::rotatedLabelBounds(along->centre, size, along->angleDegrees);
            } else {
                const std::optional<QPointF> at = camera.pointForCoordinate(s->anchor);
                // The view is widened by the label's size on each side, so a label whose anchor
                // lies just outside can still reach in. With a view 400 wide and a label 80 wide,
                // x may run from -80 to 480.
                if (!at
                    || !view.adjusted(-size.width(), -size.height(), size.width(), size.height())
                            .contains(*at))
                    continue;
                p.coordinate = s->anchor;
                // Also sets `centreOffset`, so it has to run again whenever the picture changes;
                // box and offset would otherwise disagree. With the anchor at (100, 100),
                // "bottom", no text offset and a picture 80 by 20, the box runs from (60, 80) to
                // (140, 100).
                const auto boxFor = [&](const QImage &picture) {
                    const QSizeF sized = picture.deviceIndependentSize();
                    p.centreOffset = anchorShift(s->textAnchor, sized) + s->offsetEms * s->look.size;
                    return QRectF(
                        *at + p.centreOffset - QPointF(sized.width() / 2, sized.height() / 2), sized);
                };
                p.box = boxFor(p.picture);
                const bool fits = s->area.empty() || fitsInside(p.box, s->area, camera);
                const qsizetype lineBreak = s->look.text.indexOf(u'\n');
                // A label of a single line has nothing shorter to fall back on.
                if (!fits && lineBreak < 0)
                    continue;
                if (!(fits && clear(p.box, keepOut)) && lineBreak >= 0 && !s->area.empty()) {
                    // A polygon's label whose lines do not all fit, or would touch a marker,
                    // tries its first line (a room's code without its name) before it is left out.
                    VectorLabelLook first = s->look;
                    // Works on a copy of the look, so the source keeps its full text and a later
                    // call can show it whole again. A set `p.text` is what marks the label as
                    // shortened.
                    first.text.truncate(lineBreak);
                    p.picture = pictures.picture(first, devicePixelRatio);
                    p.text = first.text;
                    p.box = boxFor(p.picture);
                    if (!fitsInside(p.box, s->area, camera))
                        continue;
                }
            }
            // A label that may overlap anything (a walk's stop number standing above the
            // walker) does not yield to markers either.
            if (!s->allowOverlap && !clear(p.box, keepOut)) {
                // Only labels that a marker displaces are reported, with the place they would have
                // had; those that do not fit their polygon are not.
                if (yielded) {
                    yielded->push_back({ p.text.isNull() ? s->look.text : p.text, p.picture, p.coordinate,
                        p.rotation, p.centreOffset });
                }
                continue;
            }
            mapstyle::SymbolCandidate c;
            c.text = mapstyle::SymbolBox { p.box, s->padding, s->allowOverlap, s->ignorePlacement, false };
            // The position in the list serves as the key, so layer order outranks the style's sort
            // keys: a label with key 5 in the first layer still comes before one with key -1 in
            // the second.
            c.sortKey = double(candidates.size());
            c.avoidEdges = s->avoidEdges;
            candidates.push_back(c);
            pending.push_back(p);
        }
    }
    mapstyle::SymbolPlacement::Options options;
    // The visible view serves as the edge for candidates that set `avoidEdges`.
    options.edges = view;
    const std::vector<mapstyle::SymbolPlacementResult> shown
        = mapstyle::SymbolPlacement::place(candidates, options);
    std::vector<VectorPlacedLabel> out;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // A label that lost its place to another is left out here and is not added to `yielded`,
        // which concerns markers only.
        if (!shown[i].text)
            continue;
        out.push_back({ pending[i].text.isNull() ? pending[i].source->look.text : pending[i].text,
            pending[i].picture, pending[i].coordinate, pending[i].rotation, pending[i].centreOffset });
    }
    return out;
}

} // namespace qvn::vectormap
