// SPDX-License-Identifier: MIT
#include "positioning/service/bundlemanifest.h"

#include <nlohmann/json.hpp>

namespace qvn {

namespace {

using Json = nlohmann::json;

// Returns a string as it stands and an integer as its decimal text, so "7" and 7 both come out as
// "7". A missing key, null, a boolean, a container or a fraction such as 1.5 gives nothing, and
// the caller cannot tell these cases apart.
std::optional<QString> stringOrInteger(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // `is_number_integer` is true for both signed and unsigned values. The unsigned branch keeps
    // numbers above the int64_t range: 18446744073709551615 read as signed would come out as -1.
    if (it->is_number_integer())
        return it->is_number_unsigned() ? QString::number(it->get<uint64_t>())
                                        : QString::number(it->get<int64_t>());
    return std::nullopt;
}

} // namespace

std::optional<BundleManifest> BundleManifest::decode(const QByteArray &json, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = QStringLiteral("bad bundle manifest (%1)").arg(why);
        return std::nullopt;
    };
    // The `false` turns parse exceptions off: malformed text gives a discarded value, which is not
    // an object and so fails in the check below.
    const Json root = Json::parse(json.begin(), json.end(), nullptr, false);
    if (!root.is_object())
        return fail(QStringLiteral("not a JSON object"));
    BundleManifest manifest;
    manifest.version = stringOrInteger(root, "version");
    const auto buildings = root.find("buildings");
    if (buildings != root.end() && !buildings->is_null()) {
        if (!buildings->is_object())
            return fail(QStringLiteral("buildings is not an object"));
        for (const auto &[code, entry] : buildings->items()) {
            if (!entry.is_object())
                return fail(QStringLiteral("building %1 is not an object").arg(QString::fromStdString(code)));
            Building building;
            // Null counts as absent here. The building still gets its entry, only without a
            // localizer.
            const auto localizer = entry.find("localizer");
            if (localizer != entry.end() && !localizer->is_null()) {
                if (!localizer->is_string())
                    return fail(
                        QStringLiteral("localizer of %1 is not a string").arg(QString::fromStdString(code)));
                building.localizer = QString::fromStdString(localizer->get<std::string>());
            }
            building.venueVersion = stringOrInteger(entry, "venue_version");
            manifest.buildings.emplace(QString::fromStdString(code), std::move(building));
        }
    }
    return manifest;
}

// Versions are written as strings even when they were read as integers: 7 is read as "7" and
// written as "7" in quotes, which decodes to an equal manifest.
QByteArray BundleManifest::encode() const
{
    Json root = Json::object();
    if (version)
        root["version"] = version->toStdString();
    Json list = Json::object();
    for (const auto &[code, building] : buildings) {
        Json entry = Json::object();
        if (building.localizer)
            entry["localizer"] = building.localizer->toStdString();
        if (building.venueVersion)
            entry["venue_version"] = building.venueVersion->toStdString();
        list[code.toStdString()] = entry;
    }
    root["buildings"] = list;
    return QByteArray::fromStdString(root.dump());
}

} // namespace qvn
