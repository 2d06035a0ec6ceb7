// SPDX-License-Identifier: MIT
#include "timetable/engine/lecturetimestates.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qvn::timetable {

// Classifies a day's events against the current instant and puts minute counts into short or
// spoken words. timeStates reads the instants once, sorts them by start and makes a single pass,
// in which one flag gives the next state to the first lecture that has not begun. Without the
// sort, that state would go to whichever such lecture came first in the input. The states carry
// whole minutes, the unit both text functions take.
QHash<QString, ScheduleTimeState> timeStates(
    const QList<ScheduleEventDTO> &events, const std::optional<QDateTime> &now)
{
    QHash<QString, ScheduleTimeState> states;
    if (!now || events.isEmpty())
        return states;
    // Instants read once: a date in a named zone converts through the zone on every read.
    struct Entry
    {
        qint64 startMs;
        qint64 endMs;
        // Points into the caller's list, so the entries are valid only while that list is
        // unchanged.
        const ScheduleEventDTO *event;
    };
    std::vector<Entry> sorted;
    sorted.reserve(size_t(events.size()));
    for (const ScheduleEventDTO &event : events)
        sorted.push_back({ event.start.toMSecsSinceEpoch(), event.end.toMSecsSinceEpoch(), &event });
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) { return a.startMs < b.startMs; });

    states.reserve(qsizetype(sorted.size()));
    const qint64 nowMs = now->toMSecsSinceEpoch();
    bool upcomingSeen = false;
    for (const Entry &entry : sorted) {
        const double sinceStart = double(nowMs - entry.startMs) / 1000.0;
        const double untilEnd = double(entry.endMs - nowMs) / 1000.0;
        ScheduleTimeState state;
        // The end is tested first, so an event that ends at or before its start can only be past
        // or not yet begun, never running.
        if (untilEnd <= 0) {
            state = ScheduleTimeState::pastState();
        } else if (sinceStart >= 0) {
            // Greater than zero here, since untilEnd is positive and sinceStart is not negative.
            // For 08:15 to 10:00 at 09:00, progress is 2700 / 6300, about 0.43, with 60 minutes
            // left.
            const double length = sinceStart + untilEnd;
            state = ScheduleTimeState::inProgressState(sinceStart / length, int(std::ceil(untilEnd / 60.0)));
        } else if (upcomingSeen) {
            state = ScheduleTimeState::laterState();
        } else {
            const double untilStart = -sinceStart;
            // The limit is inclusive: 5400 seconds give 90, while 5401 give no number but still
            // the next state.
            state = ScheduleTimeState::nextState(untilStart <= kNextMinutesWithinSeconds
                    ? std::optional<int>(int(std::ceil(untilStart / 60.0)))
                    : std::nullopt);
            upcomingSeen = true;
        }
        states.insert(entry.event->id(), state);
    }
    return states;
}

QString shortDurationText(int minutes)
{
    const QString min = QStringLiteral("\u00a0min");
    const QString h = QStringLiteral("\u00a0h");
    if (minutes <= 59)
        return QString::number(minutes) + min;
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + h;
    // 125 minutes give 2 h and 5 min.
    return QString::number(minutes / 60) + h + u'\u00a0' + QString::number(minutes % 60) + min;
}

QString spokenDurationText(int minutes)
{
    QStringList parts;
    if (minutes >= 60) {
        const int hours = minutes / 60;
        parts << QString::number(hours) + (hours == 1 ? QStringLiteral(" hour") : QStringLiteral(" hours"));
    }
    const int rest = minutes % 60;
    // The second condition keeps zero from giving an empty text: 0 reads "0 minutes", while 120
    // reads just "2 hours".
    if (rest > 0 || minutes < 60)
        parts << QString::number(rest) + (rest == 1 ? QStringLiteral(" minute") : QStringLiteral(" minutes"));
    return parts.join(u' ');
}

} // namespace qvn::timetable
