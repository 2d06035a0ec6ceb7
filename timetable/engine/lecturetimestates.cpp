// SPDX-License-Identifier: MIT
#include "timetable/engine/lecturetimestates.h"

#include <algorithm>
#include <cmath>

namespace qvn::timetable {

QHash<QString, ScheduleTimeState> timeStates(
    const QList<ScheduleEventDTO> &events, const std::optional<QDateTime> &now)
{
    QHash<QString, ScheduleTimeState> states;
    if (!now || events.isEmpty())
        return states;
    QList<const ScheduleEventDTO *> sorted;
    sorted.reserve(events.size());
    for (const ScheduleEventDTO &event : events)
        sorted.append(&event);
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const ScheduleEventDTO *a, const ScheduleEventDTO *b) { return a->start < b->start; });

    const qint64 nowMs = now->toMSecsSinceEpoch();
    bool upcomingSeen = false;
    for (const ScheduleEventDTO *event : sorted) {
        const double sinceStart = double(nowMs - event->start.toMSecsSinceEpoch()) / 1000.0;
        const double untilEnd = double(event->end.toMSecsSinceEpoch() - nowMs) / 1000.0;
        ScheduleTimeState state;
        if (untilEnd <= 0) {
            state = ScheduleTimeState::pastState();
        } else if (sinceStart >= 0) {
            const double length = sinceStart + untilEnd;
            state = ScheduleTimeState::inProgressState(sinceStart / length, int(std::ceil(untilEnd / 60.0)));
        } else if (upcomingSeen) {
            state = ScheduleTimeState::laterState();
        } else {
            const double untilStart = -sinceStart;
            state = ScheduleTimeState::nextState(untilStart <= kNextMinutesWithinSeconds
                    ? std::optional<int>(int(std::ceil(untilStart / 60.0)))
                    : std::nullopt);
            upcomingSeen = true;
        }
        states.insert(event->id(), state);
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
    if (rest > 0 || minutes < 60)
        parts << QString::number(rest) + (rest == 1 ? QStringLiteral(" minute") : QStringLiteral(" minutes"));
    return parts.join(u' ');
}

} // namespace qvn::timetable
