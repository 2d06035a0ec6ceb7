// SPDX-License-Identifier: MIT
#include "tools/guidereplay/guidereplay.h"

#include "navigate/guiderules.h"

#include <QJsonValue>
#include <cmath>

namespace qvn {

namespace {

// Plays recorded fixes through a route tracker and the guide's state reducer, and reports each one
// as a JSON line. A fed fix updates the tracker first, then the state, and only then is described,
// because the description reads both. A held fix is counted and described but moves neither. The
// summary reads the totals gathered along the way. Distances and durations pass through here to
// one decimal, with missing or non-finite values written as null.
QJsonValue rounded(std::optional<double> metres)
{
    if (!metres || !std::isfinite(*metres))
        return QJsonValue::Null;
    // For example, 12.34 becomes 123.4, rounds to 123 and is written as 12.3.
    return std::round(*metres * 10) / 10;
}

QJsonValue text(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

// The start event is applied here, so the first fix meets a guide that has already left its
// initial overview state. An empty destination name is treated like a missing one.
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
    return guiderules::makeGuidePath(route);
}

// Derived afresh from the given progress and the tracker's steps; nothing is stored, so asking
// twice changes nothing.
std::optional<GuideInstruction> GuideReplay::banner(const RouteProgress &progress) const
{
    return guiderules::instruction(m_tracker.path().steps(), progress, m_destinationName);
}

QString GuideReplay::instruction(const RouteProgress &progress) const
{
    const std::optional<GuideInstruction> shown = banner(progress);
    return shown ? guiderules::spokenInstruction(*shown) : QString();
}

// Being off the route has its own fixed prompt. A floor change gives a phrase only when the state
// carries the level change, with level ids looked up in the venue.
std::optional<QString> GuideReplay::notice(const GuideState &state) const
{
    if (state.kind() == GuideState::Kind::OffRoute)
        return QStringLiteral("You seem to be off the route. Reroute?");
    if (state.kind() != GuideState::Kind::FloorChange || !state.levelChange())
        return std::nullopt;
    const VenueIndex &venue = m_venue;
    return guiderules::levelChangePhrase(
        *state.levelChange(), [&venue](const QString &id) { return venue.levelName(id); });
}

MyLocation GuideReplay::heldPosition(const TraceFix &fix)
{
    MyLocation here;
    here.lon = fix.lon;
    here.lat = fix.lat;
    here.levelId = fix.level;
    here.accuracyM = fix.accuracy;
    here.timestamp = fix.t;
    // The trace says where the fix came from; an older trace without it: a fix on a level is a
    // beacon estimate, one without a satellite fix.
    const std::optional<MyLocation::Source> named
        = fix.source ? MyLocation::sourceFromName(*fix.source) : std::nullopt;
    // A source name that is not recognised also falls back to the level rule.
    here.source = named.value_or(fix.level ? MyLocation::Source::Ble : MyLocation::Source::Gps);
    return here;
}

// Depends on the current guide state, so a fix must be fed before it is asked about. Without
// `now`, the fix is judged at its own time, with an age of zero; a later `now` asks about the same
// fix as it grows older.
std::optional<QString> GuideReplay::positionNotice(
    const TraceFix &fix, const RouteProgress &progress, std::optional<double> now) const
{
    const MyLocation here = heldPosition(fix);
    const double at = now.value_or(fix.t);
    if (!guiderules::needsManualSteps(m_state, here, progress.frozen, progress.activeLevelId, at))
        return std::nullopt;
    return guiderules::positionNotice(here, progress.frozen, at);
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
    // Reached only by a value outside the enumeration; the switch has no default case.
    return {};
}

QJsonObject GuideReplay::feed(const TraceFix &fix)
{
    ++m_fixes;
    if (!m_firstT)
        m_firstT = fix.t;
    const RouteProgress progress
        = m_tracker.update(GuideFix(fix.lon, fix.lat, fix.level, fix.accuracy, fix.t), fix.t);
    // Kept to count entries into the off-route state rather than fixes spent there: guiding, off,
    // off, guiding, off counts as two prompts.
    const GuideState previous = m_state;
    m_state = GuideReducer::reduce(m_state, GuideEvent::progressed(progress));
    if (m_state.kind() == GuideState::Kind::OffRoute && previous.kind() != GuideState::Kind::OffRoute)
        ++m_offRoutePrompts;
    // Only the first arrival sets the time; later fixes that still report arrival leave it alone.
    if (progress.arrived && !m_arrivedT)
        m_arrivedT = fix.t;
    return describe(fix, progress);
}

// The tracker never sees this fix, so progress, state and prompt count stay as the last fed fix
// left them. The position notice is still worked out from the held fix itself.
QJsonObject GuideReplay::hold(const TraceFix &fix)
{
    ++m_fixes;
    if (!m_firstT)
        m_firstT = fix.t;
    QJsonObject line = describe(fix, m_tracker.progress());
    line.insert(QStringLiteral("inLift"), true);
    return line;
}

// Reads m_state as well as the progress passed in, so the state must already reflect that
// progress.
QJsonObject GuideReplay::describe(const TraceFix &fix, const RouteProgress &progress) const
{
    QJsonObject line;
    line.insert(QStringLiteral("t"), fix.t);
    line.insert(QStringLiteral("s"), rounded(progress.s));
    line.insert(QStringLiteral("remainingM"), rounded(progress.remainingM));
    line.insert(QStringLiteral("step"), progress.stepIndex);
    line.insert(QStringLiteral("state"), stateName(m_state.kind()));
    line.insert(QStringLiteral("level"), text(progress.activeLevelId));
    line.insert(QStringLiteral("offRouteM"), rounded(progress.distanceFromRoute));
    // The key appears only when true; readers must take its absence as not frozen.
    if (progress.frozen)
        line.insert(QStringLiteral("frozen"), true);
    // Worked out once so that the spoken text, banner text and distance describe the same
    // instruction. With none, the texts are empty and the distance is null.
    const std::optional<GuideInstruction> shown = banner(progress);
    line.insert(QStringLiteral("instruction"), shown ? guiderules::spokenInstruction(*shown) : QString());
    line.insert(QStringLiteral("banner"), shown ? shown->text : QString());
    line.insert(QStringLiteral("bannerM"), rounded(shown ? shown->distanceM : std::nullopt));
    line.insert(QStringLiteral("notice"), text(notice(m_state)));
    line.insert(QStringLiteral("positionNotice"), text(positionNotice(fix, progress)));
    return line;
}

QJsonObject GuideReplay::summary() const
{
    QJsonObject out;
    out.insert(QStringLiteral("summary"), true);
    // Taken from the tracker's latest progress, whereas the arrival time below belongs to the
    // first arrival.
    out.insert(QStringLiteral("arrived"), m_tracker.progress().arrived);
    out.insert(QStringLiteral("offRoutePrompts"), m_offRoutePrompts);
    // Stays empty, and so null in the output, if no fed fix arrived. A first fix at 100.0 and
    // arrival at 163.27 give 63.3.
    std::optional<double> toArrival;
    if (m_arrivedT && m_firstT)
        toArrival = *m_arrivedT - *m_firstT;
    out.insert(QStringLiteral("timeToArrivalS"), rounded(toArrival));
    // Includes held fixes as well as fed ones.
    out.insert(QStringLiteral("fixes"), m_fixes);
    out.insert(QStringLiteral("routeM"), rounded(m_tracker.path().length()));
    return out;
}

} // namespace qvn
