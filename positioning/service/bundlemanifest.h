// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>

namespace qvn {

/// The positioning half of the answer of "/api/bundles/manifest": the manifest version and,
/// per building code, where its localizer bundle lies ("localizer": a server path or an
/// absolute URL) and its venue data version. Reading: "version" and "venue_version" are a
/// string, else an integer's decimal text, else absent (never an error); "buildings" absent or
/// null is empty, any other non-object fails; a building whose "localizer" is not a string
/// fails the whole manifest. Unknown keys are ignored. A plain value.
struct BundleManifest
{
    struct Building
    {
        std::optional<QString> localizer;
        std::optional<QString> venueVersion;
        friend bool operator==(const Building &, const Building &) = default;
    };

    std::optional<QString> version;
    std::map<QString, Building> buildings;

    /// Reads a manifest; nothing and `error` set when it fails.
    [[nodiscard]] static std::optional<BundleManifest> decode(
        const QByteArray &json, QString *error = nullptr);
    /// Writes the present fields ("buildings" always).
    [[nodiscard]] QByteArray encode() const;

    friend bool operator==(const BundleManifest &, const BundleManifest &) = default;
};

} // namespace qvn
