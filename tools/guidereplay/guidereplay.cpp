// SPDX-License-Identifier: MIT
#include "tools/guidereplay/guidereplay.h"

#include "guidance/guidetext.h"

#include <QJsonValue>
#include <cmath>

namespace qvn {

namespace {

QJsonValue rounded(std::optional<double> metres)
{
    if (!metres || !std::isfinite(*metres))
        return QJsonValue::Null;
    return std::round(*metres * 10) / 10;
}

QJsonValue text(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

GuideReplay::GuideReplay(const RouteDTO &route, VenueIndex venue, std::optional<QString> destinationName)
    : m_tracker(pathFromRoute(route))
    , m_venue(std::move(venue))
    , m_destinationName(destinationName && !destinationName->isEmpty()
              ? *destinationName
              : QString::fromLatin1(unnamedDestination))
    , m_state(GuideReducer::reduce(GuideState::overview(), GuideEvent::start()))
{
}

GuidePath GuideReplay::pathFromRoute(const RouteDTO &route)
{
    std::vector<GuideLeg> legs;
    for (const RouteLegDTO &leg : route.legs) {
        std::vector<GuideCoord> coords;
        for (const QList<double> &entry : leg.coords) {
            if (entry.size() >= 2)
                coords.push_back({ entry[0], entry[1] });
        }
        legs.emplace_back(leg.levelId, leg.kind, std::move(coords));
    }
    std::vector<GuideStep> steps;
    for (const RouteStepDTO &step : route.steps)
        steps.emplace_back(step.text, step.levelId, step.distanceM, step.startM, step.icon);
    return GuidePath(std::move(legs), std::move(steps), route.distanceM);
}

QString GuideReplay::instruction(const RouteProgress &progress) const
{
    const auto &steps = m_tracker.path().steps();
    const int n = int(steps.size());
    if (n == 0)
        return {};
    if (progress.arrived)
        return QStringLiteral("Arrived at ") + m_destinationName;
    const int i = progress.stepIndex;
    if (i + 1 < n) {
        const GuideStep &next = steps[size_t(i) + 1];
        const QString what = GuideText::maneuver(next.text);
        const bool turn
            = next.icon && *next.icon != QLatin1String("straight") && *next.icon != QLatin1String("walk");
        if (turn && progress.distToNextManeuver && *progress.distToNextManeuver >= 3)
            return QStringLiteral("In ") + GuideText::distance(*progress.distToNextManeuver)
                + QStringLiteral(", ") + what;
        return what;
    }
    return GuideText::maneuver(steps[size_t(std::min(n - 1, i))].text);
}

std::optional<QString> GuideReplay::notice(const GuideState &state) const
{
    if (state.kind() == GuideState::Kind::OffRoute)
        return QStringLiteral("You seem to be off the route. Reroute?");
    if (state.kind() != GuideState::Kind::FloorChange || !state.levelChange())
        return std::nullopt;
    const GuideLevelChange &change = *state.levelChange();
    const QString how = change.kind == QLatin1String("lift") ? QStringLiteral("Take the lift")
                                                             : QStringLiteral("Take the stairs");
    const QString where = change.toLevelId ? QStringLiteral("floor ") + m_venue.levelName(*change.toLevelId)
                                           : QStringLiteral("the exit");
    return how + QStringLiteral(" to ") + where;
}

QString GuideReplay::stateName(GuideState::Kind kind)
{
    switch (kind) {
    case GuideState::Kind::Guiding:
        return QStringLiteral("guiding");
    case GuideState::Kind::FloorChange:
        return QStringLiteral("floorChange");
    case GuideState::Kind::OffRoute:
        return QStringLiteral("offRoute");
    case GuideState::Kind::Overview:
        return QStringLiteral("overview");
    case GuideState::Kind::Arrived:
        return QStringLiteral("arrived");
    case GuideState::Kind::Ended:
        return QStringLiteral("ended");
    }
    return {};
}

QJsonObject GuideReplay::feed(const TraceFix &fix)
{
    ++m_fixes;
    if (!m_firstT)
        m_firstT = fix.t;
    const RouteProgress progress
        = m_tracker.update(GuideFix(fix.lon, fix.lat, fix.level, fix.accuracy, fix.t), fix.t);
    const GuideState previous = m_state;
    m_state = GuideReducer::reduce(m_state, GuideEvent::progressed(progress));
    if (m_state.kind() == GuideState::Kind::OffRoute && previous.kind() != GuideState::Kind::OffRoute)
        ++m_offRoutePrompts;
    if (progress.arrived && !m_arrivedT)
        m_arrivedT = fix.t;
    return describe(fix.t, progress);
}

QJsonObject GuideReplay::hold(const TraceFix &fix)
{
    ++m_fixes;
    if (!m_firstT)
        m_firstT = fix.t;
    QJsonObject line = describe(fix.t, m_tracker.progress());
    line.insert(QStringLiteral("inLift"), true);
    return line;
}

QJsonObject GuideReplay::describe(double t, const RouteProgress &progress) const
{
    QJsonObject line;
    line.insert(QStringLiteral("t"), t);
    line.insert(QStringLiteral("s"), rounded(progress.s));
    line.insert(QStringLiteral("remainingM"), rounded(progress.remainingM));
    line.insert(QStringLiteral("step"), progress.stepIndex);
    line.insert(QStringLiteral("state"), stateName(m_state.kind()));
    line.insert(QStringLiteral("level"), text(progress.activeLevelId));
    line.insert(QStringLiteral("offRouteM"), rounded(progress.distanceFromRoute));
    if (progress.frozen)
        line.insert(QStringLiteral("frozen"), true);
    line.insert(QStringLiteral("instruction"), instruction(progress));
    line.insert(QStringLiteral("notice"), text(notice(m_state)));
    return line;
}

QJsonObject GuideReplay::summary() const
{
    QJsonObject out;
    out.insert(QStringLiteral("summary"), true);
    out.insert(QStringLiteral("arrived"), m_tracker.progress().arrived);
    out.insert(QStringLiteral("offRoutePrompts"), m_offRoutePrompts);
    std::optional<double> toArrival;
    if (m_arrivedT && m_firstT)
        toArrival = *m_arrivedT - *m_firstT;
    out.insert(QStringLiteral("timeToArrivalS"), rounded(toArrival));
    out.insert(QStringLiteral("fixes"), m_fixes);
    out.insert(QStringLiteral("routeM"), rounded(m_tracker.path().length()));
    return out;
}

} // namespace qvn
