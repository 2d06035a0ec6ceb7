// SPDX-License-Identifier: MIT
#include "timetable/scheduledayrows.h"

#include "timetable/engine/scheduledayrules.h"
#include "timetable/engine/scheduleeventlabels.h"

#include <algorithm>

namespace qvn {

using namespace qvn::timetable;

namespace {

// The strings are the values CardRole hands to the view. The switch has no default, so a compiler
// can warn about a new enumerator; plain leaves it and shares the final return.
QString cardName(RowCard card)
{
    switch (card) {
    case RowCard::running:
        return QStringLiteral("running");
    case RowCard::past:
        return QStringLiteral("past");
    case RowCard::plain:
        break;
    }
    return QStringLiteral("plain");
}

// The four-iterator form of std::equal also compares the lengths, so a list that is only the
// beginning of the other counts as different.
bool sameEvents(const QList<ScheduleEventDTO> &a, const QList<ScheduleEventDTO> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend());
}

} // namespace

namespace {

/// What a row shows whatever the time: its event's texts.
void fillEventTexts(ScheduleDayRows::Row &row, const ScheduleEventDTO &event)
{
    row.eventId = event.id();
    row.title = event.title;
    // A missing label becomes an empty string, which fillState tests to leave the type out of the
    // spoken label.
    row.typeLabel = typeLabel(event).value_or(QString());
    row.startText = clockText(event.start);
    row.endText = clockText(event.end);
    row.durationText = event.durationText();
    row.locationText = event.locationText();
    // Either is enough: a location text, or a room id when the text is empty.
    row.canGuide = !row.locationText.isEmpty() || event.roomId.has_value();
}

/// What changes with the state: colours, status, progress, card, hint and the spoken label.
void fillState(ScheduleDayRows::Row &row, const ScheduleTimeState &state)
{
    const RowColours colours = rowColours(state);
    row.startColour = colours.start;
    row.titleColour = colours.title;
    row.typeColour = colours.type;
    // Reads durationText, and the spoken label below reads the title, times and location, so
    // fillEventTexts must have filled the row before this runs.
    const RowStatus status = rowStatus(state, row.durationText);
    row.statusText = status.text;
    row.statusColour = status.colour;
    row.statusSpoken = status.spoken;
    row.rollingValue = status.rollingValue;
    // Outside a running lecture the bar is reset to 0, so a kept row doesn't carry its old
    // progress on; a running one is held within 0 and 1.
    row.progress
        = state.kind == ScheduleTimeState::Kind::inProgress ? std::clamp(state.progress, 0.0, 1.0) : 0;
    row.card = cardName(rowCard(state));
    row.hint = rowHint(state);
    QStringList spoken { row.title };
    if (!row.typeLabel.isEmpty())
        spoken << row.typeLabel;
    // With title "Algebra", no type, times "09:00" and "10:30", status "later" and location "HG
    // 1", the label becomes "Algebra, 09:00 to 10:30, later, HG 1".
    spoken << row.startText + QStringLiteral(" to ") + row.endText << row.statusSpoken;
    if (!row.locationText.isEmpty())
        spoken << row.locationText;
    row.spokenLabel = spoken.join(QStringLiteral(", "));
}

} // namespace

ScheduleDayRows::Row ScheduleDayRows::rowFor(const ScheduleEventDTO &event, const ScheduleTimeState &state)
{
    Row row;
    fillEventTexts(row, event);
    fillState(row, state);
    return row;
}

ScheduleDayRows::ScheduleDayRows(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ScheduleDayRows::setDay(
    const QList<ScheduleEventDTO> &events, const QHash<QString, ScheduleTimeState> &states)
{
    // An event whose id is missing from the map counts as later, so callers needn't list every
    // event.
    const auto stateOf = [&states](const ScheduleEventDTO &event) {
        return states.value(event.id(), ScheduleTimeState::laterState());
    };
    if (sameEvents(events, m_events)) {
        // A minute tick: the event texts (dates formatted in the campus zone, the costly part)
        // stay; only what the state decides is made again.
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            // Works on a copy, so the old row remains for the comparison and views hear only of
            // rows that differ. Indexing events by i is sound because m_events and m_rows are
            // replaced together and the lists have just compared equal.
            Row row = m_rows[i];
            fillState(row, stateOf(events[i]));
            if (row == m_rows[i])
                continue;
            m_rows[i] = std::move(row);
            // No roles are passed, which tells views that any role of the row may have changed.
            emit dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    QList<Row> rows;
    rows.reserve(events.size());
    for (const ScheduleEventDTO &event : events)
        rows.append(rowFor(event, stateOf(event)));
    // Taken before m_rows is replaced, since count() reads that list; a new day with equally many
    // lectures resets the model without countChanged.
    const int before = count();
    beginResetModel();
    m_events = events;
    m_rows = std::move(rows);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

int ScheduleDayRows::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant ScheduleDayRows::data(const QModelIndex &index, int role) const
{
    // An index outside the rows gives an invalid QVariant instead of reaching past the list.
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Row &r = m_rows[index.row()];
    switch (role) {
    case TitleRole:
        return r.title;
    case TypeLabelRole:
        return r.typeLabel;
    case StartTextRole:
        return r.startText;
    case EndTextRole:
        return r.endText;
    case StartColourRole:
        return r.startColour;
    case TitleColourRole:
        return r.titleColour;
    case TypeColourRole:
        return r.typeColour;
    case StatusTextRole:
        return r.statusText;
    case StatusColourRole:
        return r.statusColour;
    case StatusSpokenRole:
        return r.statusSpoken;
    case RollingValueRole:
        return r.rollingValue;
    case ProgressRole:
        return r.progress;
    case CardRole:
        return r.card;
    case HintRole:
        return r.hint;
    case SpokenLabelRole:
        return r.spokenLabel;
    case LocationTextRole:
        return r.locationText;
    case CanGuideRole:
        return r.canGuide;
    case EventIdRole:
        return r.eventId;
    default:
        return {};
    }
}

QHash<int, QByteArray> ScheduleDayRows::roleNames() const
{
    // A new role needs an entry here, in the enum and in data(). Row::durationText has no role; it
    // only feeds the status.
    return { { TitleRole, "title" }, { TypeLabelRole, "typeLabel" }, { StartTextRole, "startText" },
        { EndTextRole, "endText" }, { StartColourRole, "startColour" }, { TitleColourRole, "titleColour" },
        { TypeColourRole, "typeColour" }, { StatusTextRole, "statusText" },
        { StatusColourRole, "statusColour" }, { StatusSpokenRole, "statusSpoken" },
        { RollingValueRole, "rollingValue" }, { ProgressRole, "progress" }, { CardRole, "card" },
        { HintRole, "hint" }, { SpokenLabelRole, "spokenLabel" }, { LocationTextRole, "locationText" },
        { CanGuideRole, "canGuide" }, { EventIdRole, "eventId" } };
}

} // namespace qvn

#include "moc_scheduledayrows.cpp"
