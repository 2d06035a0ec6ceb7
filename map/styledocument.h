// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace qvn {

/// The vector map's style document (open style format, version 8), generated for one of four
/// looks: the base map from the vector-tile service (land, water, parks, buildings, roads,
/// rails, street names) and the campus layers the back end fills at run time through six empty
/// GeoJSON sources ("units", "floorstack", "floorstack-foot", "route", "route-dim",
/// "buildings"). Every colour is a fixed "#RRGGBB" text from the map palette: the base palette
/// of the look, the tokens `accent`/`accentDeep` resolved for the look's appearance with the
/// parchment flag on exactly for the parchment looks, and the ink for those looks. So each look
/// is one document, and the document does not depend on the process's theme state.
///
/// Layers (29 for light/dark, 30 for the parchment looks with "building-ink" at index 6): the
/// order and properties the back end and the style engine rely on; see `document`.
///
/// `json` is the plain function a command-line tool calls; `url` writes the document into the
/// cache folder for a map view. Main thread for `url` (it logs and writes files); the rest is
/// pure and may run anywhere.
class StyleDocument
{
public:
    enum class Variant { light, dark, parchment, parchmentNight };

    /// The look of a raw value: "light", "dark", "parchment", "parchmentNight" (whole text,
    /// case-sensitive); nothing for any other text.
    [[nodiscard]] static std::optional<Variant> variantFromRaw(const QString &raw);
    [[nodiscard]] static QString rawValue(Variant variant);
    /// parchment or parchmentNight with the flag, else light or dark.
    [[nodiscard]] static Variant variantFor(bool parchment, bool dark);

    /// The document as a JSON object. `tileBase` is the tile and glyph service's base address
    /// (TileJSON at "/planet", glyphs at "/fonts/{fontstack}/{range}.pbf").
    [[nodiscard]] static QJsonObject document(Variant variant, const QUrl &tileBase);
    /// The document as compact UTF-8 JSON.
    [[nodiscard]] static QByteArray json(Variant variant, const QUrl &tileBase);
    /// ["interpolate", ["linear"], ["zoom"], 14.4, 0, 15.2, peak, 17.1, peak, 17.9, 0]
    [[nodiscard]] static QJsonArray zoomFade(double peak);

    /// "qvn-style-<raw value>-v4.json": one file per look.
    [[nodiscard]] static QString fileName(Variant variant);

    /// Writes the document (tile base from `AppConfig::current()`) to `fileName` in the user's
    /// cache folder (the temporary folder when there is none) and returns the file's URL. Never
    /// fails and always names a file of that name:
    /// - written in the cache folder: that file;
    /// - the write failed (logged with path and reason): the same name in the temporary folder;
    /// - that failed too: the cache folder's file is removed so no older document of that name
    ///   is loaded, and its URL is returned (the map view then falls back to `json` in memory).
    [[nodiscard]] static QUrl url(Variant variant);
    /// `url` with an explicit tile base and cache folder (tests, tools).
    [[nodiscard]] static QUrl url(Variant variant, const QUrl &tileBase, const QString &cacheFolder);
};

} // namespace qvn
