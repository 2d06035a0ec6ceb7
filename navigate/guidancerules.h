// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/routedto.h"
#include "guidance/guidelevelchange.h"
#include "guidance/guidestate.h"
#include "navigate/guideinstruction.h"
#include "navigate/guidesession.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

/// What the guidance layer shows, decided without a view: the one notice card over the banner,
/// the banner's lines and spoken sentence, the floor chip, the heading toggle and the step of
/// the shown floor. Pure functions over values; metres.
namespace qvn {

/// The notice card of the guidance layer. `message` and `actionTitle` may be empty (no
/// message, no button); the only action any card has is a re-plan from the own position.
struct NavNoticeCard
{
    enum class Kind { rerouteFailed, floorChange, offRoute };

    Kind kind = Kind::offRoute;
    QString systemImage;
    QString title;
    QString message;
    QString actionTitle;
    bool busy = false;

    friend bool operator==(const NavNoticeCard &, const NavNoticeCard &) = default;
};

/// The card for `session` (none: no guidance), first rule that holds: a failed re-plan
/// ("Couldn't find a new route", the error and " Showing the old route.", "Try again"); a floor
/// change ahead (`phrase` of the change as title, "In <distance>" from 3 m on, else "Guidance
/// continues on the new floor."); off the route ("You're off the route", or "You're off the
/// mapped paths" once the re-plans asked for off the route reach the tracker's limit, with
/// "Reroute"); else none. The re-plan's busy flag rides on the cards with an action.
[[nodiscard]] std::optional<NavNoticeCard> navGuideNoticeCard(const std::optional<GuideSession> &session,
    const std::function<QString(const GuideLevelChange &)> &phrase);

/// The banner's distance line: empty without a (finite) distance, "Now" below 3 m, else the
/// short distance text.
[[nodiscard]] QString navBannerDistanceLine(std::optional<double> distanceM);

/// What a screen reader says for the banner: "In <distance>, <text>" from 3 m on, else the
/// text; then ". Then <then-text>" when there is one.
[[nodiscard]] QString navBannerSentence(const GuideInstruction &instruction);

/// "Floor " and the level's name, or empty without a level.
[[nodiscard]] QString navFloorChipText(
    const std::optional<QString> &levelId, const std::function<QString(const QString &)> &levelName);

/// The user has moved the map away from the own position during active guidance.
[[nodiscard]] bool navGuidePanned(const GuideState &state);

/// The heading toggle: heading up (or no settings to read) is the filled, tinted symbol named
/// "Map turns with you"; north up the outline, untinted, named "North up".
struct NavHeadingToggle
{
    QString systemImage;
    bool tinted = false;
    QString label;

    friend bool operator==(const NavHeadingToggle &, const NavHeadingToggle &) = default;
};
[[nodiscard]] NavHeadingToggle navHeadingToggle(bool headingUp);

} // namespace qvn
