// SPDX-License-Identifier: MIT
#include "hunt/beaconleaderboardmodel.h"

#include "hunt/beaconcalls.h"
#include "hunt/engine/hunttext.h"
#include "hunt/huntscreenrules.h"

#include <QPointer>
#include <algorithm>

namespace qvn {

namespace {

// Turns leaderboard answers into the texts and maps a screen shows, and keeps overlapping loads
// from overwriting each other. A new period or a reload starts a load, which takes a ticket, waits
// for the server and writes its outcome only if no later load has started. An answer is stored and
// run through rebuild, which signals only when the content differs; a failure sets the error text
// and leaves the stored answer alone. The period check accepts three exact lower-case words and is
// applied before a new period is stored.
bool isPeriod(const QString &period)
{
    return period == QLatin1String("day") || period == QLatin1String("week")
        || period == QLatin1String("all");
}

QVariantMap rowMap(const BeaconLeaderRowDTO &row)
{
    // Rank 2 gives a medal symbol in rank and a plain 2 in number; ranks 0 and 4 get no medal and
    // show digits in both.
    return { { QStringLiteral("id"), row.id() }, { QStringLiteral("rank"), leaderRankText(row.rank) },
        { QStringLiteral("medal"), row.rank >= 1 && row.rank <= 3 },
        { QStringLiteral("number"), QString::number(row.rank) }, { QStringLiteral("name"), leaderName(row) },
        { QStringLiteral("stats"), leaderStats(row) },
        { QStringLiteral("points"), QString::number(row.points) },
        { QStringLiteral("isMe"), row.isMe.value_or(false) } };
}

QVariantMap ruleRow(const QString &label, const char *symbol, qint64 points)
{
    return { { QStringLiteral("label"), label }, { QStringLiteral("symbol"), QString::fromLatin1(symbol) },
        { QStringLiteral("points"), QStringLiteral("+%1").arg(points) } };
}

} // namespace

QString leaderRankText(qint64 rank)
{
    switch (rank) {
    case 1:
        return QStringLiteral("\U0001F947");
    case 2:
        return QStringLiteral("\U0001F948");
    case 3:
        return QStringLiteral("\U0001F949");
    default:
        return QString::number(rank);
    }
}

QString leaderName(const BeaconLeaderRowDTO &row)
{
    const QString name = row.alias ? *row.alias : row.username ? *row.username : huntText("Someone");
    return row.isMe.value_or(false) ? huntText("%1 (you)").arg(name) : name;
}

QString leaderStats(const BeaconLeaderRowDTO &row)
{
    return huntText("%1 placed \u00b7 %2 confirmed \u00b7 %3 first heard")
        .arg(row.placements.value_or(0))
        .arg(row.confirmations.value_or(0))
        .arg(row.firstSightings.value_or(0));
}

QVariantMap leaderMe(const std::optional<BeaconLeaderMeDTO> &me)
{
    if (!me)
        return {};
    // The day's text needs both numbers, and the bar also needs a cap of at least 1. With 12
    // points today and a cap of 10, the text says 12 of 10 while the bar stops at 10 of 10. With a
    // cap of 0 the text stays, the bar is off and its total falls back to 1.
    const bool daily = me->today && me->dailyCap;
    const bool bar = daily && *me->dailyCap >= 1;
    return { { QStringLiteral("rank"),
                 me->rank ? QStringLiteral("#%1").arg(*me->rank) : QStringLiteral("\u2013") },
        { QStringLiteral("points"), huntText("%1 points").arg(me->points.value_or(0)) },
        { QStringLiteral("today"),
            daily ? huntText("%1 of %2 today").arg(*me->today).arg(*me->dailyCap) : QString() },
        { QStringLiteral("bar"), bar },
        { QStringLiteral("barValue"), bar ? double(std::min(*me->today, *me->dailyCap)) : 0.0 },
        { QStringLiteral("barTotal"), bar ? double(*me->dailyCap) : 1.0 } };
}

QVariantList leaderRules(const std::optional<BeaconRulesDTO> &rules)
{
    if (!rules)
        return {};
    return { ruleRow(huntText("First to hear a beacon"), "dot.radiowaves.left.and.right",
                 rules->firstSighting.value_or(1)),
        ruleRow(huntText("Place a beacon"), "mappin.circle.fill", rules->placement.value_or(5)),
        ruleRow(huntText("Confirm a placement (both of you)"), "checkmark.seal.fill",
            rules->confirmation.value_or(10)),
        ruleRow(
            huntText("First beacon in a building"), "building.2.fill", rules->firstInBuilding.value_or(20)) };
}

QString leaderCapText(const std::optional<BeaconRulesDTO> &rules)
{
    if (!rules || !rules->dailyCap)
        return {};
    return huntText("Max %1 points per day. A placement only counts when your own phone heard the beacon "
                    "loudest near the spot you tapped.")
        .arg(*rules->dailyCap);
}

BeaconLeaderboardModel::BeaconLeaderboardModel(std::shared_ptr<ContributeAPI> api, QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
{
}

void BeaconLeaderboardModel::setPeriod(const QString &period)
{
    if (period == m_period || !isPeriod(period))
        return;
    // The period must be stored before the reload, because load reads it when it calls the server.
    m_period = period;
    emit periodChanged();
    reload();
}

void BeaconLeaderboardModel::reload()
{
    detach(load(), "beacon leaderboard load");
}

QCoro::Task<> BeaconLeaderboardModel::load()
{
    // Taken before the wait, the ticket makes loads that are still under way outdated from here
    // on.
    const LatestOnly::Ticket ticket = m_latest.take();
    QPointer<BeaconLeaderboardModel> self(this);
    setLoading(true);
    std::optional<BeaconLeaderboardDTO> answer;
    QString failure;
    try {
        answer = co_await beaconLeaderboard(m_api, m_period);
    } catch (const std::exception &error) {
        failure = huntFailureText(error, huntText("The leaderboard couldn't be loaded."));
    }
    // The pointer is tested first because the ticket check reads a member. An overtaken load
    // returns without clearing the loading flag, which by then belongs to the later load.
    if (!self || !m_latest.isLatest(ticket))
        co_return;
    if (answer) {
        m_data = std::move(answer);
        setError({});
        rebuild();
    } else {
        setError(failure);
    }
    setLoading(false);
}

void BeaconLeaderboardModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    // Placeholders depend on both the loading flag and the stored data, so they are compared
    // before and after the change. A first load that fails ends them here; one that succeeds has
    // already stored its data, so rebuild has to signal that change.
    const bool placeholders = showPlaceholders();
    m_loading = loading;
    emit loadingChanged();
    if (placeholders != showPlaceholders())
        emit contentChanged();
}

void BeaconLeaderboardModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

void BeaconLeaderboardModel::rebuild()
{
    QVariantList rows;
    rows.reserve(m_data->items.size());
    for (const BeaconLeaderRowDTO &row : m_data->items)
        rows.append(rowMap(row));
    QVariantMap me = leaderMe(m_data->me);
    QVariantList rules = leaderRules(m_data->rules);
    QString capText = leaderCapText(m_data->rules);
    // A first answer with no rows, standing or rules equals the model's initial values, so without
    // the flag this comparison would suppress the signal.
    if (rows == m_rows && me == m_me && rules == m_rules && capText == m_capText && !m_firstAnswer)
        return;
    m_firstAnswer = false; // the first answer also ends the placeholders and may start the empty text
    m_rows = std::move(rows);
    m_me = std::move(me);
    m_rules = std::move(rules);
    m_capText = std::move(capText);
    emit contentChanged();
}

} // namespace qvn

#include "moc_beaconleaderboardmodel.cpp"
