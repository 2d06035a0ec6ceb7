// SPDX-License-Identifier: MIT
#include "navigate/navstudyroom.h"

#include <limits>
#include <tuple>

namespace qvn {

namespace {

// Orders study rooms by comparing key tuples, and converts sort orders to and from their raw
// names. studyBeforeOrder picks the keys for the requested order, where smaller goes first, and
// falls back to distance when they tie. Each key function gives a room without an occupancy record
// fixed values, so such rooms still compare consistently.
constexpr double kNoStudyRoomDistanceM = 1e9;

double distanceOf(const NavStudyRoom &room)
{
    return room.distanceM.value_or(kNoStudyRoomDistanceM);
}

/// "best": calm rooms, then how sure the figure is, then the band.
std::tuple<int, int, int> bestKeys(const NavStudyRoom &room)
{
    // Sureness 3 is worse than any record can get, so a room without a record follows every room
    // that has one.
    if (!room.occupancy)
        return { 1, 3, 2 };
    const OccupancyDTO &o = *room.occupancy;
    const int calm = (o.band == u"empty" || o.band == u"quiet") ? 0 : 1;
    int sureness = 1;
    if (o.confidence == QStringLiteral("high"))
        sureness = 0;
    else if (o.source == QStringLiteral("estimate"))
        sureness = 2;
    int band = 2;
    if (o.band == u"empty")
        band = 0;
    else if (o.band == u"quiet")
        band = 1;
    else if (o.band == u"busy")
        band = 3;
    else if (o.band == u"full")
        band = 4;
    // Compared left to right: a quiet estimate gives {0, 2, 1} and goes before a busy room of high
    // confidence with {1, 0, 3}.
    return { calm, sureness, band };
}

/// "leastBusy": the band, then the people count.
std::tuple<int, double> leastBusyKeys(const NavStudyRoom &room)
{
    // The same keys as an unrecognised band without a people figure, so those rooms tie and
    // distance decides.
    if (!room.occupancy)
        return { 9, std::numeric_limits<double>::infinity() };
    const OccupancyDTO &o = *room.occupancy;
    int band = 9;
    if (o.band == u"empty")
        band = 0;
    else if (o.band == u"quiet")
        band = 1;
    else if (o.band == u"busy")
        band = 2;
    else if (o.band == u"full")
        band = 3;
    double people = std::numeric_limits<double>::infinity();
    // An estimate takes precedence over the few-devices flag, even when it is above 2.
    if (o.peopleEst)
        people = *o.peopleEst;
    else if (o.fewDevices.value_or(false))
        people = 2;
    return { band, people };
}

} // namespace

bool studyBeforeOrder(const NavStudyRoom &a, const NavStudyRoom &b, StudySort sort)
{
    switch (sort) {
    case StudySort::best:
        if (bestKeys(a) != bestKeys(b))
            return bestKeys(a) < bestKeys(b);
        break;
    case StudySort::leastBusy:
        if (leastBusyKeys(a) != leastBusyKeys(b))
            return leastBusyKeys(a) < leastBusyKeys(b);
        break;
    case StudySort::closest:
        break;
    }
    // Reached directly for closest, and by the other orders only when their keys are equal.
    return distanceOf(a) < distanceOf(b);
}

std::optional<StudySort> studySortFromName(const QString &name)
{
    if (name == u"best")
        return StudySort::best;
    if (name == u"leastBusy")
        return StudySort::leastBusy;
    if (name == u"closest")
        return StudySort::closest;
    return std::nullopt;
}

QString studySortName(StudySort sort)
{
    switch (sort) {
    case StudySort::best:
        return QStringLiteral("best");
    case StudySort::leastBusy:
        return QStringLiteral("leastBusy");
    case StudySort::closest:
        return QStringLiteral("closest");
    }
    return {};
}

} // namespace qvn
