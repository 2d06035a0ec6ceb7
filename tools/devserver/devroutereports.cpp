// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutereports.h"

#include <QJsonArray>
#include <cmath>

namespace qvn::dev {

namespace {

// Checks route reports, stores them and works out which edges to avoid. A report passes the body
// check, then the daily limit, and is then stored; a segment report is also pinned to its nearest
// edge, the primary one. That edge goes into the user's own list and into the set of users who
// reported it. The size of that set against the threshold, together with the overrides in the
// settings, decides the edge's flag and the blocked list.
constexpr int kMaxEdgeIds = 1000;
constexpr int kMaxNoteChars = 2000;

const QStringList &reasonTexts()
{
    static const QStringList texts { QStringLiteral("not_possible"), QStringLiteral("locked_door"),
        QStringLiteral("badge_only"), QStringLiteral("stairs_only"), QStringLiteral("construction"),
        QStringLiteral("wrong_way"), QStringLiteral("other") };
    return texts;
}

bool isOptionalText(const QJsonValue &value, int maxChars = 512)
{
    // A missing value and an explicit null both count as not given; the length is in UTF-16 units.
    return value.isUndefined() || value.isNull() || (value.isString() && value.toString().size() <= maxChars);
}

bool isCoordinate(const QJsonValue &value, double limit)
{
    return value.isDouble() && std::isfinite(value.toDouble()) && std::abs(value.toDouble()) <= limit;
}

QStringList edgeIdsOf(const QJsonObject &body)
{
    QStringList ids;
    // Keeps the order of first appearance, so "a, b, a" gives "a, b". A missing list gives an
    // empty one.
    for (const QJsonValue &id : body.value(QStringLiteral("edge_ids")).toArray()) {
        if (!ids.contains(id.toString()))
            ids.append(id.toString());
    }
    return ids;
}

} // namespace

std::optional<QString> devRouteReportProblem(const QJsonObject &body)
{
    const QString scope = body.value(QStringLiteral("scope")).toString();
    if (scope != QStringLiteral("route") && scope != QStringLiteral("segment"))
        return QStringLiteral("scope must be \"route\" or \"segment\"");
    if (!reasonTexts().contains(body.value(QStringLiteral("reason")).toString()))
        return QStringLiteral("unknown reason");
    const QJsonValue edges = body.value(QStringLiteral("edge_ids"));
    // Only a missing list is skipped; an explicit null is no array and is refused, unlike a null
    // level_id or note.
    if (!edges.isUndefined()) {
        if (!edges.isArray() || edges.toArray().size() > kMaxEdgeIds)
            return QStringLiteral("edge_ids must be a list of at most 1000 texts");
        for (const QJsonValue &id : edges.toArray()) {
            if (!id.isString() || id.toString().isEmpty() || id.toString().size() > 512)
                return QStringLiteral("edge_ids must be a list of at most 1000 texts");
        }
    }
    const QJsonValue lon = body.value(QStringLiteral("lon"));
    const QJsonValue lat = body.value(QStringLiteral("lat"));
    // Compares presence only. Two explicit nulls pass here but fail the next test, since null is
    // not a number.
    if (lon.isUndefined() != lat.isUndefined())
        return QStringLiteral("lon and lat go together");
    if (!lon.isUndefined() && (!isCoordinate(lon, 180) || !isCoordinate(lat, 90)))
        return QStringLiteral("lon and lat must be degrees");
    if (!isOptionalText(body.value(QStringLiteral("level_id"))))
        return QStringLiteral("level_id must be a text");
    if (!isOptionalText(body.value(QStringLiteral("note")), kMaxNoteChars))
        return QStringLiteral("note must be a text of at most 2000 characters");
    if (!isOptionalText(body.value(QStringLiteral("campus")))
        || !isOptionalText(body.value(QStringLiteral("phase"))))
        return QStringLiteral("campus and phase must be texts");
    const QJsonValue route = body.value(QStringLiteral("route"));
    if (!route.isUndefined() && !route.isNull() && !route.isObject())
        return QStringLiteral("route must be an object");
    return std::nullopt;
}

DevRouteReports::Outcome DevRouteReports::report(const QString &userId, const QJsonObject &body, QDate day,
    const std::function<std::optional<double>(const QString &)> &edgeDistanceM)
{
    // Comes before the counter, so a malformed report costs the user nothing of the daily limit.
    if (const auto problem = devRouteReportProblem(body))
        return { 400, {}, *problem };
    // A reference into the map: the first report of a day creates the entry at 0. The day in the
    // key starts a fresh count without any clearing.
    int &sentToday = m_daily[userId + u'|' + day.toString(Qt::ISODate)];
    if (sentToday >= settings.dailyLimit)
        return { 429, {}, {} };
    ++sentToday;

    const QString reportId = QStringLiteral("rr-%1").arg(m_nextId++);
    QJsonObject stored = body;
    // Inserted over the copied body, so an id or user the client sent under these names is
    // replaced.
    stored.insert(QStringLiteral("report_id"), reportId);
    stored.insert(QStringLiteral("user_id"), userId);
    m_reports.append(stored);

    const QStringList edgeIds = edgeIdsOf(body);
    QJsonObject answer { { QStringLiteral("report_id"), reportId },
        { QStringLiteral("edge_ids"), QJsonArray::fromStringList(edgeIds) },
        { QStringLiteral("state"), QStringLiteral("received") },
        { QStringLiteral("avoided_for_you"), false } };
    if (body.contains(QStringLiteral("level_id")))
        answer.insert(QStringLiteral("level_id"), body.value(QStringLiteral("level_id")));

    QString primary;
    // Only a segment report with a distance function can get a primary edge; a route report is
    // stored and answered, but changes nobody's avoided edges.
    if (body.value(QStringLiteral("scope")).toString() == QStringLiteral("segment") && edgeDistanceM) {
        std::optional<double> nearest;
        for (const QString &id : edgeIds) {
            const std::optional<double> distance = edgeDistanceM(id);
            // Edges without a distance are passed over, and a tie keeps the earlier one: with
            // none, 4.0, 2.5 and 2.5 the third edge wins.
            if (distance && (!nearest || *distance < *nearest)) {
                nearest = distance;
                primary = id;
            }
        }
    }
    // The body check refuses empty ids, so an empty primary can only mean that no edge was found.
    if (primary.isEmpty())
        return { 200, answer, {} };

    QStringList &mine = m_mine[userId];
    // Duplicate means that this same user named the edge before; other users' reports do not
    // matter. The repeat is still stored and still counts towards the daily limit.
    const bool duplicate = mine.contains(primary);
    if (!duplicate)
        mine.append(primary);
    QSet<QString> &reporters = m_reporters[primary];
    // Must come before flagState below, so that this report counts. With a threshold of 3, the
    // third different user gets "active" in the answer; one user reporting three times stays a
    // single reporter.
    reporters.insert(userId);
    answer.insert(QStringLiteral("avoided_for_you"), true);
    answer.insert(QStringLiteral("primary_edge_id"), primary);
    answer.insert(QStringLiteral("duplicate"), duplicate);
    answer.insert(QStringLiteral("flag"),
        QJsonObject { { QStringLiteral("edge_id"), primary }, { QStringLiteral("state"), flagState(primary) },
            { QStringLiteral("reporters"), int(reporters.size()) },
            { QStringLiteral("threshold"), settings.threshold } });
    return { 200, answer, {} };
}

QString DevRouteReports::flagState(const QString &edgeId) const
{
    // The override wins over the count, so such an edge is blocked even with no reporters.
    if (settings.overriddenBlocked.contains(edgeId))
        return QStringLiteral("overridden_blocked");
    return m_reporters.value(edgeId).size() >= settings.threshold ? QStringLiteral("active")
                                                                  : QStringLiteral("pending");
}

QStringList DevRouteReports::blocked() const
{
    // Starts from the overrides and adds the edges that reached the threshold; the contains test
    // keeps an edge that is both from being listed twice.
    QStringList out(settings.overriddenBlocked.cbegin(), settings.overriddenBlocked.cend());
    for (auto it = m_reporters.cbegin(); it != m_reporters.cend(); ++it) {
        if (it.value().size() >= settings.threshold && !out.contains(it.key()))
            out.append(it.key());
    }
    // The set and the map have no fixed order, so sorting makes the list the same from call to
    // call.
    out.sort();
    return out;
}

QJsonObject DevRouteReports::avoid(const QString &userId) const
{
    return { { QStringLiteral("blocked"), QJsonArray::fromStringList(blocked()) },
        { QStringLiteral("mine"), QJsonArray::fromStringList(m_mine.value(userId)) },
        { QStringLiteral("refresh_s"), settings.refreshS } };
}

QSet<QString> DevRouteReports::avoidedFor(const QString &userId) const
{
    QSet<QString> out;
    // The union of the shared blocked list and the user's own edges: a user avoids an edge from
    // the first own report, others only once it is blocked.
    for (const QString &id : blocked())
        out.insert(id);
    for (const QString &id : m_mine.value(userId))
        out.insert(id);
    return out;
}

void DevRouteReports::reset()
{
    // The settings return to their defaults as well, so a changed threshold, limit or override
    // must be set again after a reset.
    settings = Settings {};
    m_reports.clear();
    m_reporters.clear();
    m_mine.clear();
    m_daily.clear();
    m_nextId = 1;
}

} // namespace qvn::dev
