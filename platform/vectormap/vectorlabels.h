// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"
#include "platform/map/mapcolor.h"
#include "platform/mapstyle/stylelayer.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <vector>

namespace qvn::vectormap {

/// How one label looks: its text, font stack ("Noto Sans Regular", "…Bold", "…Italic"), size in
/// points, colours, halo width, letter spacing in ems and the width in ems it wraps at.
struct VectorLabelLook
{
    QString text;
    QString font;
    double size = 16;
    map::MapColor color;
    map::MapColor halo;
    double haloWidth = 0;
    double letterSpacing = 0;
    double maxWidth = 10;

    /// Equal for equal looks, different otherwise (binary; not text).
    [[nodiscard]] QByteArray key() const;
};

/// Label pictures, drawn once per look and kept: the text in its colour over a halo, at a
/// device pixel ratio. The view core packs the pictures shown into one texture atlas, so a
/// picture kept here is the same image (the same cache key) every time it shows. Main thread
/// (QPainter on QImage).
class VectorLabelPictures
{
public:
    [[nodiscard]] const QImage &picture(const VectorLabelLook &look, qreal devicePixelRatio);
    [[nodiscard]] qsizetype size() const { return m_pictures.size(); }
    /// The font family and style a font stack names: "Noto Sans" regular, bold or italic.
    [[nodiscard]] static QFont fontFor(const QString &fontStack, double size);

private:
    QHash<QByteArray, QImage> m_pictures;
    qreal m_devicePixelRatio = 0;
};

/// One label a symbol layer asks for, before placement.
struct VectorLabelSource
{
    VectorLabelLook look;
    bool alongLine = false; ///< "symbol-placement" "line": on the longest segment that fits
    std::vector<map::MapCoordinate> line; ///< the line followed, when `alongLine`
    map::MapCoordinate anchor; ///< the point, else
    /// A polygon's outer ring: its label shows only where the whole label fits inside it (a
    /// room's name never spills over its walls). A point whose feature id a polygon feature of
    /// the same source shares labels that polygon (a building's name point): the ring holding
    /// it, else the polygon's first. Empty for other points and for lines.
    std::vector<map::MapCoordinate> area;
    double padding = 2;
    double sortKey = 0;
    bool allowOverlap = false;
    bool ignorePlacement = false;
    bool avoidEdges = false;
    /// "text-anchor": the part of the label that sits on the point ("center", "bottom",
    /// "top-left", …), and "text-offset" in ems (x right, y down) moving it from there. Point
    /// labels only.
    QString textAnchor = QStringLiteral("center");
    QPointF offsetEms;
};

/// A label placed for one camera: its picture centred `centreOffset` from `coordinate`, turned `rotation`
/// degrees clockwise on screen.
struct VectorPlacedLabel
{
    QString text; ///< as shown: a polygon's first line alone where the whole did not fit
    QImage picture;
    map::MapCoordinate coordinate;
    double rotation = 0;
    /// Where the picture's centre lies from the coordinate's point, in points.
    QPointF centreOffset;
};

/// Symbol layers' labels: what each feature asks for ("text-field" and the text properties;
/// points at the point, polygons at the middle of their outer ring, lines at their middle or,
/// with "line" placement, along them), and placement for a camera by the style engine's symbol
/// placement (layers top-most first, each layer's labels by "symbol-sort-key"; a label shows
/// only where it overlaps no label placed before it, unless it allows overlap; a polygon's label
/// only where it fits inside the polygon on screen, else its first line alone where that fits,
/// else none; a point sharing its feature id with a polygon is that polygon's label). A line break in
/// "text-field" always starts a new line. Labels along a line go on the longest segment on screen the text
/// fits, turned to it and kept upright.
struct VectorLabels
{
    /// Every label of the layer's features (whether the layer shows is the caller's question).
    [[nodiscard]] static std::vector<VectorLabelSource> sources(
        const mapstyle::StyleLayer &layer, const std::vector<mapstyle::StyleFeature> &features, double zoom);

    /// `layers` top-most first. `keepOut` (view points) are the pictures drawn over the map
    /// (the own position, pins, badges): a label that would touch one yields and is left out;
    /// those go to `yielded` when given (where they would have shown), so the caller knows a
    /// marker moving off them frees them.
    [[nodiscard]] static std::vector<VectorPlacedLabel> place(
        const std::vector<const std::vector<VectorLabelSource> *> &layers, const map::MapCamera &camera,
        VectorLabelPictures &pictures, qreal devicePixelRatio, const std::vector<QRectF> &keepOut = {},
        std::vector<VectorPlacedLabel> *yielded = nullptr);
};

} // namespace qvn::vectormap
