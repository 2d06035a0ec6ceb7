// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>

namespace qvn {

/// The record a localizer bundle's meta.json holds. JSON keys are fixed snake_case names.
/// A plain value; safe to copy between threads.
struct LocalizerMeta
{
    struct Origin
    {
        double lon = 0; ///< degrees
        double lat = 0; ///< degrees
        friend bool operator==(const Origin &, const Origin &) = default;
    };

    struct Level
    {
        QString id; ///< level identifier ("B1.L2")
        int64_t index = 0; ///< the level slot that level.u8 uses
        std::optional<double> slab; ///< carried, not interpreted here
        std::optional<double> verticalOrder; ///< larger is higher; absent: use `index`
        friend bool operator==(const Level &, const Level &) = default;
    };

    struct LUT
    {
        QList<QString> files; ///< first: log P(heard), second: log P(not heard); needs exactly two
        std::optional<QString> index; ///< carried, not interpreted here
        int64_t size = 0; ///< entries per LUT file; row k holds the values for mu = -k
        friend bool operator==(const LUT &, const LUT &) = default;
    };

    QString version; ///< "unknown" when absent
    QString building; ///< configured default building code when absent
    QString uuid; ///< the campus proximity UUID when absent
    Origin origin;
    QList<Level> levels;
    int64_t nPoints = 0;
    int64_t nBeacons = 0;
    QList<QString> beacons; ///< beacon keys "major:minor" in beacon-index order
    double sigmaDb = 6.0; ///< strength model's standard deviation, dB
    double zClamp = 9.0; ///< cap on the squared standardised deviation
    double uniformMix = 0.001;
    double estRadiusM = 6.0; ///< estimate window radius, metres
    std::map<QString, double> deviceOffsetsDb; ///< carried, never applied
    std::optional<LUT> lut;
    std::optional<QString> format;
    std::optional<std::map<QString, QString>> derived;

    /// True unless the bundle lists "logdet.f32" among its derived files (informational:
    /// the loader chooses the variant by the files present).
    [[nodiscard]] bool hasFullTables() const;

    /// Decodes meta.json. Keys are taken in the order version, building, uuid, origin,
    /// levels, n_points, n_beacons, beacons, then the optional numbers; the first missing
    /// required key or wrongly typed value stops decoding and `error` gets a description.
    /// JSON null under an optional key counts as absent; a malformed "lut", "format" or
    /// "derived" also counts as absent.
    [[nodiscard]] static std::optional<LocalizerMeta> decode(
        const QByteArray &json, QString *error = nullptr);
    /// Compact JSON with the same keys; optional ones only when present.
    [[nodiscard]] QByteArray encode() const;

    friend bool operator==(const LocalizerMeta &, const LocalizerMeta &) = default;
};

} // namespace qvn
