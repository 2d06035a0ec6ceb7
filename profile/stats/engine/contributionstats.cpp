// SPDX-License-Identifier: MIT
#include "profile/stats/engine/contributionstats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Far beyond any campus (a million kilometres); keeps sums finite and integer maths defined.
constexpr double kMaxMetres = 1e9;

bool counted(const QJsonObject &walk)
{
    const QJsonValue status = walk.value(QStringLiteral("status"));
    return status.isString()
        && (status.toString() == QStringLiteral("processed")
            || status.toString() == QStringLiteral("recording"));
}

// Gives 0 for whatever cannot be used, so build can add the result unchecked: such a walk still
// counts as a walk and only its metres are lost.
double usableMetresOf(const QJsonObject &walk)
{
    // toObject gives an empty object when the summary is missing or is an array, and the checks
    // below then end in 0.
    const QJsonObject summary = walk.value(QStringLiteral("summary")).toObject();
    const QJsonValue heard = summary.value(QStringLiteral("beacons_heard"));
    const QJsonValue labelled = summary.value(QStringLiteral("labelled_m"));
    // A number in quotes is not a double and fails here, while a fraction such as 0.5 beacons
    // passes.
    if (!heard.isDouble() || !(heard.toDouble() > 0) || !labelled.isDouble())
        return 0;
    const double metres = labelled.toDouble();
    return std::isfinite(metres) && metres > 0 ? std::min(metres, kMaxMetres) : 0;
}

} // namespace

ContributionStats ContributionStats::build(
    const QList<QJsonObject> &items, const std::optional<BeaconLeaderMeDTO> &me)
{
    ContributionStats stats;
    for (const QJsonObject &walk : items) {
        if (!counted(walk))
            continue;
        ++stats.walks;
        // Capped after each walk, not once at the end: both terms are at most 1e9, so the sum
        // never passes 2e9 before it is cut back.
        stats.usableMetres = std::min(stats.usableMetres + usableMetresOf(walk), kMaxMetres);
    }
    if (me) {
        stats.beaconPoints = std::max<qint64>(me->points.value_or(0), 0);
        if (me->rank && *me->rank > 0)
            stats.beaconRank = me->rank;
    }
    return stats;
}

std::optional<QList<QJsonObject>> ContributionStats::readWalks(const QByteArray &body)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    QList<QJsonObject> walks;
    // For valid JSON that holds an object, array() is empty, so the result is an empty list and
    // not nullopt.
    const QJsonArray array = document.array();
    for (const QJsonValue &value : array) {
        // One stray value means this is not the list we asked for: count nothing.
        if (!value.isObject())
            return QList<QJsonObject> {};
        walks.append(value.toObject());
    }
    return walks;
}

std::optional<BeaconLeaderboardDTO> ContributionStats::readLeaderboard(const QByteArray &body)
{
    try {
        return decodeJsonBytes<BeaconLeaderboardDTO>(body);
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

QString formatMetres(double metres)
{
    // The finite check comes first because clamp passes NaN through, and converting NaN to qint64
    // below is undefined.
    const double usable = std::isfinite(metres) ? std::clamp(metres, 0.0, kMaxMetres) : 0.0;
    // Tested before rounding, so 999.5 stays in metres and reads "1000 m".
    if (usable >= 1000)
        return QStringLiteral("%1 km").arg(QString::number(usable / 1000, 'f', 1));
    return QStringLiteral("%1 m").arg(qint64(std::round(usable)));
}

} // namespace qvn
