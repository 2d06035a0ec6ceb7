// SPDX-License-Identifier: MIT
#include "timetable/engine/scheduleeventlabels.h"

#include "venue/search/searchtext.h"

#include <QHash>

namespace qvn::timetable {

namespace {

// Derives two things from an event: a readable course type and a place to go to. typeLabel folds
// the raw type and looks it up in a table that is built on first use and only read afterwards;
// destination copies the event's title and place fields and turns an empty location into no value.
const QHash<QString, QString> &typeLabels()
{
    static const QHash<QString, QString> labels = [] {
        QHash<QString, QString> table;
        const auto add = [&table](std::initializer_list<const char *> keys, const char *label) {
            for (const char *key : keys)
                table.insert(QString::fromUtf8(key).normalized(QString::NormalizationForm_C),
                    QString::fromUtf8(label));
        };
        // Keys must be written in lower case: the lookup lower-cases the event's type, while the
        // table only composes its keys.
        add({ "v", "vorlesung", "lecture" }, "Lecture");
        add({ "u", "\u00fc", "\u00fcbung", "exercise", "exercises" }, "Exercise");
        add({ "s", "seminar" }, "Seminar");
        add({ "p", "praktikum", "lab" }, "Lab");
        add({ "g" }, "Lecture + exercise");
        return table;
    }();
    return labels;
}

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

std::optional<QString> typeLabel(const ScheduleEventDTO &event)
{
    if (!event.type || event.type->isEmpty())
        return std::nullopt;
    const QString key = lowerCaseFull(*event.type).normalized(QString::NormalizationForm_C);
    const auto found = typeLabels().constFind(key);
    // The fallback is the original text, not the folded key, so an unlisted "Kolloquium" keeps its
    // capital.
    return found != typeLabels().cend() ? *found : *event.type;
}

Destination destination(const ScheduleEventDTO &event)
{
    Destination place;
    place.title = event.title;
    const QString location = event.locationText();
    place.subtitle = nonEmpty(location);
    place.roomId = event.roomId;
    place.roomCode = nonEmpty(location);
    place.building = event.building;
    return place;
}

} // namespace qvn::timetable
