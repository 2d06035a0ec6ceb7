// SPDX-License-Identifier: MIT
#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

namespace qvn {

/// The app's current position as the location service publishes it. A plain value; equality
/// compares all seven fields (absent texts equal only absent ones).
struct MyLocation
{
    /// Where the position came from: a beacon estimate, a beacon estimate taken while the
    /// positioning engine's fused output was in its fused mode, or a platform location fix.
    enum class Source { Ble, Fused, Gps };

    double lon = 0; ///< degrees
    double lat = 0; ///< degrees
    std::optional<QString> levelId; ///< venue level id; absent for GPS
    std::optional<QString> building; ///< building code; absent for GPS
    double accuracyM = 0; ///< horizontal accuracy radius, metres
    Source source = Source::Gps;
    double timestamp = 0; ///< seconds since 1970

    friend bool operator==(const MyLocation &, const MyLocation &) = default;

    /// "ble", "fused", "gps".
    [[nodiscard]] static QString sourceName(Source source);
    /// Nothing for any other text.
    [[nodiscard]] static std::optional<Source> sourceFromName(const QString &name);
};

size_t qHash(const MyLocation &location, size_t seed = 0);

} // namespace qvn

Q_DECLARE_METATYPE(qvn::MyLocation)
