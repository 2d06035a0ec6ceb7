// SPDX-License-Identifier: MIT
#pragma once

#include "platform/mapstyle/stylelayer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <vector>

namespace qvn::mapstyle {

/// A problem found while reading a style document. `layer` names the layer that was skipped
/// because of it ("layers[4]" for a layer without a usable id); it is empty for a problem of the
/// document as a whole or of a source.
struct StyleError
{
    QString layer;
    QString message;

    /// "layer \"road\": paint.line-width: …", or the message alone.
    [[nodiscard]] QString toString() const;
};

/// One entry of the document's "sources", as written: its type ("vector", "geojson", …), the
/// address of a tiled source and the inline "data" of a GeoJSON one (read it with
/// GeoJsonSource::read).
struct StyleSource
{
    QString id;
    QString type;
    QString url;
    QJsonValue data;
};

/// A style document (MapLibre style format, version 8) read into typed layers.
///
/// Reading never fails as a whole and never throws: a layer with anything wrong (not an object,
/// no id or a duplicate one, an unknown type, an undeclared source, a zoom bound that is not a
/// number from 0 to 24, a filter or property that does not compile — bad types, unknown
/// operators, nesting or arrays beyond StyleLimits — or a property the layer type does not
/// have) is left out with one StyleError naming it, and the other layers are kept. Bytes that are
/// not a JSON object give no layers and one error. Plain value; safe on any thread.
struct StyleDocument
{
    int version = 0;
    QString name;
    QString glyphs;
    std::vector<StyleSource> sources;
    std::vector<StyleLayer> layers; ///< in drawing order, the skipped ones left out
    std::vector<StyleError> errors; ///< in document order

    [[nodiscard]] static StyleDocument read(const QByteArray &json);
    [[nodiscard]] static StyleDocument fromJson(const QJsonObject &json);

    [[nodiscard]] const StyleLayer *layer(QStringView id) const;
    [[nodiscard]] const StyleSource *source(QStringView id) const;

    /// Declares an empty GeoJSON source after the document was read (a map adding its own data
    /// to a loaded style). False, changing nothing, when a source of that id exists or `id` is empty.
    bool addGeoJsonSource(const QString &id);
    /// Reads one layer as the document's own layers are read and inserts it directly below the
    /// layer `beforeId`, or on top when `beforeId` is empty or names no layer. False, changing
    /// nothing, with the reason in `error` when the layer would be skipped on reading (including
    /// an id already used, or the document already holding the most layers it may).
    bool insertLayer(const QJsonObject &json, QStringView beforeId, StyleError *error = nullptr);
};

} // namespace qvn::mapstyle
