// SPDX-License-Identifier: MIT
#pragma once

// A walk scenario with every sensor a phone offers the positioning engine: the beacon trace
// of beacontrace.h (same header, same "beacons" records, readable by its reader) extended
// with the motion side. Records are in time order; at equal times sensor records come
// before the beacon window. Added to the format:
//
// Header members (line 1, type "header", besides those of beacontrace.h):
//   "scenario": name (one of ScenarioSimulator's scenarios, "corridor-walk", "lift-stop",
//   …), "description": one sentence, "lifts": the lift footprints of the
//   building as the venue data gives them [{"levelId","lon","lat","areaM2"}, …],
//   "movedBeacon": key of a beacon that hangs elsewhere than the survey saw it ("" for none).
// Member "activity" on every "beacons" record: what the walker does at "t": "stand", "walk",
//   "stairs", "lift" (inside the cabin, riding or not) or "outdoor". Outdoors the truth's
//   "levelId" is "OUT".
// Type "motion": {"type":"motion","t":…,"a":…} vertical user acceleration along gravity in
//   m/s², positive up, 25 Hz (steps at walking cadence show as a ~1.8 Hz swing).
// Type "altimeter": {"type":"altimeter","t":…,"relAltM":…} barometric altitude relative to
//   the start in metres, 1 Hz, following the floor height with slow drift and noise.
// Type "heading": {"type":"heading","t":…,"deg":…,"accuracy":…} compass heading in degrees
//   clockwise from north with its accuracy in degrees, 5 Hz.
// Type "gps": {"type":"gps","t":…,"lat":…,"lon":…,"accuracy":…} location fixes, 1 Hz, with
//   horizontal accuracy in metres (a few metres outdoors, tens of metres inside).

#include "tools/campusgen/beacontrace.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace qvn::campus {

class ScenarioTrace
{
public:
    struct Sensor
    {
        enum class Kind { Motion, Altimeter, Heading, Gps };
        Kind kind = Kind::Motion;
        double t = 0;
        double a = 0; ///< motion: m/s²
        double relAltM = 0; ///< altimeter: metres
        double deg = 0; ///< heading: degrees
        double accuracy = 0; ///< heading: degrees; gps: metres
        double lat = 0; ///< gps: degrees
        double lon = 0; ///< gps: degrees
        friend bool operator==(const Sensor &, const Sensor &) = default;
    };
    struct LiftFootprint
    {
        QString levelId;
        double lon = 0;
        double lat = 0;
        double areaM2 = 0;
        friend bool operator==(const LiftFootprint &, const LiftFootprint &) = default;
    };

    BeaconTrace beacons; ///< header and beacon windows
    QList<QString> activities; ///< per beacon window
    QList<Sensor> sensors; ///< in time order
    QString scenario;
    QString description;
    QString movedBeacon;
    QList<LiftFootprint> lifts;

    [[nodiscard]] QByteArray toNdjson() const;
    /// Reads a scenario trace (a plain beacon trace reads as one without sensors). Nothing,
    /// with a reason in `error`, when the beacon part does not read or a sensor record lacks
    /// a member. With TruthRule::Optional, windows without "truth" (a recorded walk) read.
    [[nodiscard]] static std::optional<ScenarioTrace> fromNdjson(const QByteArray &text,
        QString *error = nullptr, BeaconTrace::TruthRule truth = BeaconTrace::TruthRule::Required);
    [[nodiscard]] static std::optional<ScenarioTrace> load(const QString &path, QString *error = nullptr,
        BeaconTrace::TruthRule truth = BeaconTrace::TruthRule::Required);

    friend bool operator==(const ScenarioTrace &, const ScenarioTrace &) = default;
};

} // namespace qvn::campus
