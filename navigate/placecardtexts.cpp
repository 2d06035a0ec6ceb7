// SPDX-License-Identifier: MIT
#include "navigate/placecardtexts.h"

#include "navigate/navtexts.h"
#include "navigate/studywindow.h"

#include <QStringList>
#include <algorithm>

namespace qvn {

NavPill occupancyPill(const QString &band)
{
    if (band == u"empty")
        return { QStringLiteral("Free"), NavPillKind::green, {} };
    if (band == u"quiet")
        return { QStringLiteral("Free spots"), NavPillKind::green, {} };
    if (band == u"busy")
        return { QStringLiteral("Busy"), NavPillKind::amber, {} };
    if (band == u"full")
        return { QStringLiteral("Full"), NavPillKind::red, {} };
    return { QStringLiteral("Unknown"), NavPillKind::neutral, {} };
}

NavPill bandPill(const QString &band)
{
    if (band == u"empty")
        return { QStringLiteral("Empty"), NavPillKind::green, QStringLiteral("checkmark.circle.fill") };
    if (band == u"quiet")
        return { QStringLiteral("Quiet"), NavPillKind::green, QStringLiteral("leaf.fill") };
    if (band == u"busy")
        return { QStringLiteral("Busy"), NavPillKind::amber, QStringLiteral("person.2.fill") };
    if (band == u"full")
        return { QStringLiteral("Full"), NavPillKind::red, QStringLiteral("person.3.fill") };
    return { QStringLiteral("Occupancy unknown"), NavPillKind::neutral, QStringLiteral("person.3") };
}

std::optional<NavPill> canteenPill(std::optional<bool> openNow)
{
    if (!openNow)
        return std::nullopt;
    if (*openNow)
        return NavPill { QStringLiteral("Open"), NavPillKind::green, {} };
    return NavPill { QStringLiteral("Closed"), NavPillKind::red, {} };
}

bool allCanteensClosed(const QList<CanteenDTO> &canteens)
{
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
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> canteenImagePath(const CanteenDTO &canteen, const QHash<QString, QString> &images)
{
    if (canteen.photo && !canteen.photo->url.isEmpty())
        return canteen.photo->url;
    const QString dish = images.value(canteen.id);
    if (!dish.isEmpty())
        return dish;
    return std::nullopt;
}

QString studySortDisplayName(StudySort sort)
{
    switch (sort) {
    case StudySort::leastBusy:
        return QStringLiteral("Least busy");
    case StudySort::closest:
        return QStringLiteral("Closest");
    case StudySort::best:
        break;
    }
    return QStringLiteral("Best match");
}

QString studySortSpokenLabel(StudySort sort)
{
    return QStringLiteral("Sort by: ") + studySortDisplayName(sort);
}

QString freeForChipText(int hours)
{
    if (hours < 1)
        return QStringLiteral("Free for: any");
    return QStringLiteral("Free for ") + QString::number(hours) + QStringLiteral(" h+");
}

QString freeForSpokenLabel(int hours)
{
    if (hours < 1)
        return QStringLiteral("Free for at least: any time");
    return QStringLiteral("Free for at least: ") + QString::number(hours)
        + (hours == 1 ? QStringLiteral(" hour") : QStringLiteral(" hours"));
}

QString freeForOptionText(int hours)
{
    if (hours < 1)
        return QStringLiteral("Any time");
    return QStringLiteral("At least ") + QString::number(hours)
        + (hours == 1 ? QStringLiteral(" hour") : QStringLiteral(" hours"));
}

QString studyFilteredEmptyMessage(int hours)
{
    return QStringLiteral("No study place is free for ") + QString::number(hours)
        + QStringLiteral(" h or more right now.");
}

QString studyCardTitle(const NavFeature &feature)
{
    if (feature.code && !feature.code->isEmpty())
        return *feature.code;
    if (feature.name && !feature.name->isEmpty())
        return *feature.name;
    return QStringLiteral("Study place");
}

QString studyCardSubtitle(const NavFeature &feature, const QString &levelName)
{
    QString kind;
    if (feature.seats)
        kind = QString::number(*feature.seats) + QStringLiteral(" seats");
    else if (feature.typeKey == u"library")
        kind = QStringLiteral("Library");
    else
        kind = QStringLiteral("Study room");
    return QStringLiteral("Floor ") + levelName + QStringLiteral(" · ") + kind;
}

QString studyCardMeta(const NavStudyRoom &room, int freeForHours, const QDateTime &asOf)
{
    QStringList parts;
    if (freeForHours >= 1) {
        if (const auto label = studyFreeLabel(room.occupancy, asOf); label && !label->isEmpty())
            parts.append(*label);
    }
    if (const QString distance = formatDistance(room.distanceM); !distance.isEmpty())
        parts.append(distance);
    return parts.join(QStringLiteral(" · "));
}

QString studyCardSymbol(const NavFeature &feature)
{
    return feature.typeKey == u"library" ? QStringLiteral("books.vertical.fill")
                                         : QStringLiteral("studentdesk");
}

} // namespace qvn
