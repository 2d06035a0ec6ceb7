// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcolor.h"
#include "platform/mapstyle/stylelayer.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace qvn::vectormap {

/// One layer's properties at one zoom, looked up once: a value that reads no feature is
/// evaluated once and kept, so drawing thousands of features costs one evaluation per property
/// that really depends on them. Plain value; one per layer and pass.
class VectorLayerPaint
{
public:
    VectorLayerPaint(const mapstyle::StyleLayer &layer, double zoom);
    [[nodiscard]] std::optional<mapstyle::StyleValue> value(
        QStringView name, const mapstyle::StyleFeature *feature);
    [[nodiscard]] double number(QStringView name, const mapstyle::StyleFeature *feature, double fallback);
    [[nodiscard]] map::MapColor color(
        QStringView name, const mapstyle::StyleFeature *feature, map::MapColor fallback);
    [[nodiscard]] QString text(QStringView name, const mapstyle::StyleFeature *feature);
    [[nodiscard]] std::vector<double> numbers(QStringView name, const mapstyle::StyleFeature *feature);

private:
    struct Entry
    {
        QString name;
        std::optional<mapstyle::StyleProperty> property;
        bool constant = false;
        std::optional<mapstyle::StyleValue> value;
        /// For a value that is one feature property's text turned into the property's type (a
        /// room's "fill" as a colour): the results by text, so each distinct text is read once.
        std::optional<QString> soleProperty;
        QHash<QString, std::optional<mapstyle::StyleValue>> byText;
    };
    Entry &entry(QStringView name);

    const mapstyle::StyleLayer &m_layer;
    double m_zoom = 0;
    std::vector<Entry> m_entries;
};

/// Reading a layer's evaluated properties as plain numbers, colours and texts. Pure functions.
struct VectorPaint
{
    [[nodiscard]] static double asNumber(const std::optional<mapstyle::StyleValue> &v, double fallback);
    [[nodiscard]] static map::MapColor asColor(
        const std::optional<mapstyle::StyleValue> &v, map::MapColor fallback);
    [[nodiscard]] static std::vector<double> asNumbers(const std::optional<mapstyle::StyleValue> &v);

    /// The property `name` (paint, else layout) of `layer` for `feature` at `zoom`.
    [[nodiscard]] static std::optional<mapstyle::StyleValue> value(const mapstyle::StyleLayer &layer,
        QStringView name, const mapstyle::StyleFeature *feature, double zoom);
    [[nodiscard]] static double number(const mapstyle::StyleLayer &layer, QStringView name,
        const mapstyle::StyleFeature *feature, double zoom, double fallback);
    /// Straight colour; `fallback` when the property gives no colour.
    [[nodiscard]] static map::MapColor color(const mapstyle::StyleLayer &layer, QStringView name,
        const mapstyle::StyleFeature *feature, double zoom, map::MapColor fallback);
    [[nodiscard]] static QString text(const mapstyle::StyleLayer &layer, QStringView name,
        const mapstyle::StyleFeature *feature, double zoom);
    [[nodiscard]] static std::vector<double> numbers(const mapstyle::StyleLayer &layer, QStringView name,
        const mapstyle::StyleFeature *feature, double zoom);
    /// The premultiplied style colour as a straight map colour.
    [[nodiscard]] static map::MapColor toMapColor(const mapstyle::StyleColor &color);

    /// What a layer draws at `zoom` independently of its features: whether it shows (`visible`,
    /// the view's switch, which overrides the document's, and the layer's zoom range) and every
    /// zoom-dependent value that reads no feature (and the zoom itself, to a tenth, when a value
    /// reads both). Two equal signatures draw the same from the same features.
    [[nodiscard]] static std::vector<mapstyle::StyleValue> zoomSignature(
        const mapstyle::StyleLayer &layer, double zoom, bool visible);
};

} // namespace qvn::vectormap
