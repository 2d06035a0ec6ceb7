// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// The "header" record of a sensor trace, read as far as it goes (checking what a trace must
/// have is the caller's policy):
///   {"type":"header","format":"qvn-trace","version":1,"campus":"tavrin","building":"HG",
///    "origin":{"lon":…,"lat":…},"t0":…,"seed":1,
///    "levels":[{"id":"QHV.HG.E","index":1,"verticalOrder":0,"elevationM":541.5},…],
///    "scenario":"corridor-walk","description":"…","movedBeacon":"",
///    "lifts":[{"levelId":…,"lon":…,"lat":…,"areaM2":…},…]}
/// origin: the campus frame of the trace's "x"/"y" (core/geo kCampusFrameScale); t0: time of
/// the first record, seconds since 1970. Text members that are absent or not text read as
/// empty, numbers as 0, unless noted.
struct TraceHeader
{
    struct Level
    {
        std::optional<QString> id; ///< only when it is text
        int index = 0; ///< 0 unless a whole number
        std::optional<int> verticalOrder; ///< only when a number (0 unless a whole one)
        double elevationM = 0;
    };
    struct Lift
    {
        QString levelId;
        double lon = 0;
        double lat = 0;
        double areaM2 = 0;
    };

    QString format;
    int version = 0; ///< 0 unless a whole number
    QString campus;
    QString building;
    std::optional<double> originLon; ///< only when a number
    std::optional<double> originLat; ///< only when a number
    double t0 = 0;
    quint64 seed = 0;
    QList<Level> levels;
    QString scenario;
    QString description;
    QString movedBeacon;
    QList<Lift> lifts;

    /// The members of a "header" record's object (its "type" is not checked).
    [[nodiscard]] static TraceHeader from(const QJsonObject &record);
};

} // namespace qvn
