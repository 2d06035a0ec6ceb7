// SPDX-License-Identifier: MIT
#include "food/engine/lunchresulttexts.h"

#include <QCoreApplication>
#include <cmath>

namespace qvn {

namespace {

// Builds the texts, pills and badges of a lunch round from plain values, with no state kept
// between calls. Translated words pass through one helper with a fixed context, and the values are
// filled in afterwards, so a translation may place the markers in its own order. The reason codes
// below choose the empty message, and one of them also decides whether the empty state sleeps,
// which in turn picks its symbol.
QString trLunchResultTexts(const char *text)
{
    return QCoreApplication::translate("LunchResultTexts", text);
}

const QString kNoCanteensOpen = QStringLiteral("no_canteens_open");
const QString kNoFeasible = QStringLiteral("no_feasible_canteen");

} // namespace

QString lunchEmptyMessage(const std::optional<QString> &reason, bool isFinal)
{
    // An optional without a value is not equal to a string, so an absent reason passes both
    // comparisons and isFinal decides.
    if (reason == kNoCanteensOpen)
        return trLunchResultTexts("No canteens open today.");
    if (reason == kNoFeasible)
        return trLunchResultTexts("No open canteen has a dish for everyone's food preferences.");
    if (isFinal)
        return trLunchResultTexts("No dish got a yes. Swipe again with fewer filters?");
    return trLunchResultTexts("Waiting for the others to finish swiping. The group favourite appears here.");
}

QString lunchEmptySymbol(const std::optional<QString> &reason)
{
    return lunchEmptySleeps(reason) ? QStringLiteral("moon.zzz.fill") : QStringLiteral("hourglass");
}

bool lunchEmptySleeps(const std::optional<QString> &reason)
{
    return reason == kNoCanteensOpen;
}

std::optional<LunchPill> lunchProgressPill(qint64 done, qint64 members)
{
    if (members <= 0)
        return std::nullopt;
    // members is above zero from here on, so 0 of 0 cannot show up as finished.
    const QString text = trLunchResultTexts("%1/%2 finished").arg(done).arg(members);
    if (done == members)
        return LunchPill { text, QStringLiteral("green"), QStringLiteral("checkmark") };
    return LunchPill { text, QStringLiteral("tint"), QStringLiteral("hourglass") };
}

QString lunchLeadingLine(const std::optional<QString> &dishName, const std::optional<QString> &canteenName,
    qint64 done, qint64 members)
{
    return trLunchResultTexts("Leading now: %1 (%2) · %3 of %4 have swiped")
        .arg(dishName.value_or(QStringLiteral("–")), canteenName.value_or(trLunchResultTexts("canteen")))
        .arg(done)
        .arg(members);
}

std::optional<QString> lunchDecidedByLine(bool isFinal, const std::optional<QString> &decidedBy,
    const std::optional<QString> &myId, const std::optional<UserDTO> &decider, qint64 members)
{
    if (!isFinal || !decidedBy || members < 2)
        return std::nullopt;
    // decidedBy has a value here, so an absent myId cannot match it; two empty optionals would
    // compare equal.
    const QString who = decidedBy == myId ? trLunchResultTexts("you")
        : decider                         ? decider->shownName()
                                          : trLunchResultTexts("the starter");
    return trLunchResultTexts("Decided by %1 before everyone finished.").arg(who);
}

QString lunchMemberStatus(bool done, std::optional<int> swiped, std::optional<int> total)
{
    if (done)
        return trLunchResultTexts("Done");
    if (!total || *total < 1)
        return trLunchResultTexts("swiping…");
    // With 12 swiped of 10 this shows 10 / 10, and with an unknown count 0 / 10.
    return trLunchResultTexts("%1 / %2 swiped").arg(std::min(swiped.value_or(0), *total)).arg(*total);
}

QString lunchLikedCountText(int yes, int of, qint64 superLikes)
{
    QString text = trLunchResultTexts("%1/%2 like it").arg(yes).arg(of);
    if (superLikes > 0)
        text += trLunchResultTexts(" · ★ %1").arg(superLikes);
    return text;
}

QString lunchRunnerUpMinutes(double seconds)
{
    // 150 s is 2.5 minutes and rounds to 3; 20 s rounds to 0 and is raised to 1 below.
    const double rounded = std::round(seconds / 60);
    // 2^63 is exact as a double; anything from there on has no 64-bit minute count. Checked
    // before the floor of one minute, which would turn NaN into 1.
    if (!std::isfinite(rounded) || std::abs(rounded) >= 9223372036854775808.0)
        return {};
    return trLunchResultTexts("· %1 min").arg(std::max<qint64>(1, static_cast<qint64>(rounded)));
}

LunchBadge lunchBadge(const std::optional<QString> &kind, bool isFinal, bool parchment)
{
    if (parchment)
        return { isFinal ? trLunchResultTexts("All agreed") : trLunchResultTexts("No. 1"), true };
    // An absent kind is unequal to the text, so it gets the ordinary top pick badge.
    return { kind == QLatin1String("compromise") ? trLunchResultTexts("Best compromise")
                                                 : trLunchResultTexts("Top pick"),
        false };
}

QString lunchPriceText(std::optional<double> chf)
{
    if (!chf || !std::isfinite(*chf))
        return {};
    // A plain %1 is filled without regard to the locale, so the decimal separator stays a point in
    // any language.
    return QStringLiteral("CHF %1").arg(*chf, 0, 'f', 2);
}

} // namespace qvn
