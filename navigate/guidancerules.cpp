// SPDX-License-Identifier: MIT
#include "navigate/guidancerules.h"

#include "guidance/guidetext.h"
#include "navigate/guiderules.h"
#include "navigate/navtexts.h"

#include <cmath>

namespace qvn {

namespace {

// Closer than this the distance is "now": the floor-change card no longer counts down.
constexpr double kNowM = 3;

// Reaching the re-plan limit changes only the wording; the button stays. With a limit of 3, a
// count of 2 still gets the first-time question and a count of 3 gets the "mapped paths" text.
std::optional<NavNoticeCard> offRouteCard(const GuideSession &session)
{
    NavNoticeCard card;
    card.kind = NavNoticeCard::Kind::offRoute;
    card.systemImage = QStringLiteral("arrow.triangle.turn.up.right.diamond");
    card.actionTitle = QStringLiteral("Reroute");
    card.busy = session.rerouting;
    if (session.offRouteReroutes >= session.tracker.config().maxOffRouteReroutes) {
        card.title = QStringLiteral("You're off the mapped paths");
        card.message = QStringLiteral("Head back to the route, or try a new way anyway.");
    } else {
        card.title = QStringLiteral("You're off the route");
        card.message = QStringLiteral("Find a new way from where you are?");
    }
    return card;
}

} // namespace

std::optional<NavNoticeCard> navGuideNoticeCard(const std::optional<GuideSession> &session,
    const std::function<QString(const GuideLevelChange &)> &phrase)
{
    if (!session)
        return std::nullopt;
    // The error is tested before the state, so a failed re-plan hides a floor-change or off-route
    // card for as long as the error is set.
    if (session->rerouteError) {
        NavNoticeCard card;
        card.kind = NavNoticeCard::Kind::rerouteFailed;
        card.systemImage = QStringLiteral("exclamationmark.triangle");
        card.title = QStringLiteral("Couldn't find a new route");
        // The fixed sentence is appended directly, so the error text has to bring its own closing
        // punctuation.
        card.message = *session->rerouteError + QStringLiteral(" Showing the old route.");
        card.actionTitle = QStringLiteral("Try again");
        card.busy = session->rerouting;
        return card;
    }
    const GuideState &state = session->state;
    // The second condition guards the dereference below. A FloorChange state without a level
    // change falls through and ends with no card.
    if (state.kind() == GuideState::Kind::FloorChange && state.levelChange()) {
        const GuideLevelChange &change = *state.levelChange();
        NavNoticeCard card;
        card.kind = NavNoticeCard::Kind::floorChange;
        // Any kind other than exactly "lift" gets the stairs symbol.
        card.systemImage = change.kind == u"lift" ? QStringLiteral("arrow.up.arrow.down")
                                                  : QStringLiteral("figure.stairs");
        // Calling an empty std::function throws, so an unset phrase gives an empty title instead.
        card.title = phrase ? phrase(change) : QString();
        // At exactly 3 m the distance still shows; at 2.9 m, or for NaN, the text switches.
        card.message = change.distanceM >= kNowM ? QStringLiteral("In ") + formatDistance(change.distanceM)
                                                 : QStringLiteral("Guidance continues on the new floor.");
        return card;
    }
    if (state.kind() == GuideState::Kind::OffRoute)
        return offRouteCard(*session);
    return std::nullopt;
}

QString navBannerDistanceLine(std::optional<double> distanceM)
{
    // NaN < 3 is false, so without the finite test NaN would reach the distance text instead of
    // giving an empty line.
    if (!distanceM || !std::isfinite(*distanceM))
        return {};
    if (*distanceM < kNowM)
        return QStringLiteral("Now");
    return GuideText::distance(*distanceM);
}

QString navBannerSentence(const GuideInstruction &instruction)
{
    // Works on a copy so that a non-finite distance can be dropped: infinity passes the "at least
    // 3" test in spokenInstruction and would be spoken.
    GuideInstruction spoken = instruction;
    if (spoken.distanceM && !std::isfinite(*spoken.distanceM))
        spoken.distanceM.reset();
    QString sentence = guiderules::spokenInstruction(spoken);
    // The preview is added as it stands: "Turn left" at 2 m with the preview "Take the stairs"
    // gives "Turn left. Then Take the stairs".
    if (instruction.thenText)
        sentence += QStringLiteral(". Then ") + *instruction.thenText;
    return sentence;
}

QString navFloorChipText(
    const std::optional<QString> &levelId, const std::function<QString(const QString &)> &levelName)
{
    if (!levelId)
        return {};
    // Without a name lookup the raw level id is shown.
    return QStringLiteral("Floor ") + (levelName ? levelName(*levelId) : *levelId);
}

bool navGuidePanned(const GuideState &state)
{
    return state.isPaused();
}

NavHeadingToggle navHeadingToggle(bool headingUp)
{
    if (headingUp)
        return { QStringLiteral("location.north.line.fill"), true, QStringLiteral("Map turns with you") };
    return { QStringLiteral("location.north.line"), false, QStringLiteral("North up") };
}

} // namespace qvn
