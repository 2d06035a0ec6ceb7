// SPDX-License-Identifier: MIT
#include "navigate/placecardtexts.h"

#include "core/types/englishtexts.h"
#include "navigate/navtexts.h"
#include "navigate/studywindow.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace qvn {

namespace {

// Turns occupancy bands, canteens, study rooms and filter settings into the words, pills and
// symbol names that cards and chips show. Each function depends only on its arguments, the
// installed translations and the default locale. Fixed words pass through one translation helper
// and plural forms through another, while seat counts and distances come from the shared
// formatting functions. Missing or empty values lead to a fallback word, a skipped part or no
// result.
QString trPlaceCardTexts(const char *text)
{
    return QCoreApplication::translate("PlaceCardTexts", text);
}

// For texts with %Ln, where the count n selects the plural form as well as filling in the number.
QString counted(const char *text, int n)
{
    return EnglishTexts::counted("PlaceCardTexts", text, n);
}

} // namespace

NavPill occupancyPill(const QString &band)
{
    if (band == u"empty")
        return { trPlaceCardTexts("Free"), NavPillKind::green, {} };
    if (band == u"quiet")
        return { trPlaceCardTexts("Free spots"), NavPillKind::green, {} };
    if (band == u"busy")
        return { trPlaceCardTexts("Busy"), NavPillKind::amber, {} };
    if (band == u"full")
        return { trPlaceCardTexts("Full"), NavPillKind::red, {} };
    // Any other word ends here, including "unknown", the band a room has without a record, and
    // differently cased spellings.
    return { trPlaceCardTexts("Unknown"), NavPillKind::neutral, {} };
}

NavPill bandPill(const QString &band)
{
    if (band == u"empty")
        return { trPlaceCardTexts("Empty"), NavPillKind::green, QStringLiteral("checkmark.circle.fill") };
    if (band == u"quiet")
        return { trPlaceCardTexts("Quiet"), NavPillKind::green, QStringLiteral("leaf.fill") };
    if (band == u"busy")
        return { trPlaceCardTexts("Busy"), NavPillKind::amber, QStringLiteral("person.2.fill") };
    if (band == u"full")
        return { trPlaceCardTexts("Full"), NavPillKind::red, QStringLiteral("person.3.fill") };
    return { trPlaceCardTexts("Occupancy unknown"), NavPillKind::neutral, QStringLiteral("person.3") };
}

std::optional<NavPill> canteenPill(std::optional<bool> openNow)
{
    // An unknown state gets no pill at all, so it is not mistaken for closed.
    if (!openNow)
        return std::nullopt;
    if (*openNow)
        return NavPill { trPlaceCardTexts("Open"), NavPillKind::green, {} };
    return NavPill { trPlaceCardTexts("Closed"), NavPillKind::red, {} };
}

bool allCanteensClosed(const QList<CanteenDTO> &canteens)
{
    // all_of is true for an empty list, so without the first test having no canteens would read as
    // all closed. One canteen with an unknown state is enough to make this false.
    return !canteens.isEmpty() && std::all_of(canteens.cbegin(), canteens.cend(), [](const CanteenDTO &c) {
        return c.openNow.has_value() && !*c.openNow;
    });
}

QString canteenSubtitle(const CanteenDTO &canteen)
{
    QStringList parts;
    if (canteen.building)
        parts.append(*canteen.building);
    if (canteen.openingHours)
        parts.append(*canteen.openingHours);
    // The separator appears only between two parts; a canteen with just a building shows the
    // building alone.
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> canteenImagePath(const CanteenDTO &canteen, const QHash<QString, QString> &images)
{
    // A photo record with an empty url counts as no photo, and the dish picture is tried next.
    if (canteen.photo && !canteen.photo->url.isEmpty())
        return canteen.photo->url;
    // value gives an empty string for an id that is not in the hash, so a missing and an empty
    // entry are handled alike.
    const QString dish = images.value(canteen.id);
    if (!dish.isEmpty())
        return dish;
    return std::nullopt;
}

QString studySortDisplayName(StudySort sort)
{
    switch (sort) {
    case StudySort::leastBusy:
        return trPlaceCardTexts("Least busy");
    case StudySort::closest:
        return trPlaceCardTexts("Closest");
    case StudySort::best:
        // best shares the final return, which also covers a value outside the enumerators.
        break;
    }
    return trPlaceCardTexts("Best match");
}

QString studySortSpokenLabel(StudySort sort)
{
    return trPlaceCardTexts("Sort by: %1").arg(studySortDisplayName(sort));
}

QString freeForChipText(int hours)
{
    // Zero and negative hours both mean no minimum, matching the list filter, which applies only
    // above 0.
    if (hours < 1)
        return trPlaceCardTexts("Free for: any");
    return trPlaceCardTexts("Free for %1 h+").arg(QLocale().toString(hours));
}

QString freeForSpokenLabel(int hours)
{
    if (hours < 1)
        return trPlaceCardTexts("Free for at least: any time");
    return counted("Free for at least: %Ln hour(s)", hours);
}

QString freeForOptionText(int hours)
{
    if (hours < 1)
        return trPlaceCardTexts("Any time");
    return counted("At least %Ln hour(s)", hours);
}

QString studyFilteredEmptyMessage(int hours)
{
    // There is no wording for "any time" here, so this message fits only while a minimum of at
    // least 1 hour is set.
    return trPlaceCardTexts("No study place is free for %1 h or more right now.")
        .arg(QLocale().toString(hours));
}

QString studyCardTitle(const NavFeature &feature)
{
    // A code that is present but empty does not count, so the title moves on to the name instead
    // of staying blank.
    if (feature.code && !feature.code->isEmpty())
        return *feature.code;
    if (feature.name && !feature.name->isEmpty())
        return *feature.name;
    return trPlaceCardTexts("Study place");
}

QString studyCardSubtitle(const NavFeature &feature, const QString &levelName)
{
    QString kind;
    // A usable seat count replaces the kind of place, even for a library. Zero is still a count;
    // only a missing, negative or oversized one falls through to the words.
    if (const std::optional<QString> seats = formatSeats(feature.seats))
        kind = *seats;
    else if (feature.typeKey == u"library")
        kind = trPlaceCardTexts("Library");
    else
        kind = trPlaceCardTexts("Study room");
    // Both values go in with one arg call, so a "%2" inside a level name is not taken for a
    // placeholder. Level "2" with 12 seats reads "Floor 2 · 12 seats".
    return trPlaceCardTexts("Floor %1 · %2").arg(levelName, kind);
}

QString studyCardMeta(const NavStudyRoom &room, int freeForHours, const QDateTime &asOf)
{
    QStringList parts;
    // The free time is shown only while the list is filtered by it, and it is read at the asOf
    // passed in, not at the current time.
    if (freeForHours >= 1) {
        if (const auto label = studyFreeLabel(room.occupancy, asOf); label && !label->isEmpty())
            parts.append(*label);
    }
    if (const QString distance = formatDistance(room.distanceM); !distance.isEmpty())
        parts.append(distance);
    // With no minimum set and a distance of 142 m, the result is just "140 m"; with neither part
    // it is empty.
    return parts.join(QStringLiteral(" · "));
}

QString studyCardSymbol(const NavFeature &feature)
{
    // Everything that is not a library gets the desk symbol, with no check that it is a study
    // room.
    return feature.typeKey == u"library" ? QStringLiteral("books.vertical.fill")
                                         : QStringLiteral("studentdesk");
}

} // namespace qvn
