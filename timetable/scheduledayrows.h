// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/timetablerecords.h"
#include "timetable/engine/lecturetimestates.h"

#include <QAbstractListModel>
#include <QHash>
#include <optional>

namespace qvn {

/// The selected day's lectures as the day list draws them: one row per event in the day's
/// order, with its texts, colour roles (`AppPalette` property names), status, spoken label,
/// rolling value, progress and hint, all derived from the event and its time state by the
/// rules of timetable/engine/scheduledayrules.h.
///
/// `setDay` replaces the rows: when the events are the same (same ids in the same order) only
/// the rows whose values changed report `dataChanged`, so a minute tick redraws what moved and
/// the rolling numbers and progress fills animate, and the event texts (dates formatted in the
/// campus zone) are kept rather than made again; otherwise the model resets. Main thread.
class ScheduleDayRows : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        TypeLabelRole,
        StartTextRole,
        EndTextRole,
        StartColourRole,
        TitleColourRole,
        TypeColourRole,
        StatusTextRole,
        StatusColourRole,
        StatusSpokenRole,
        RollingValueRole,
        ProgressRole,
        CardRole, ///< "running", "plain" or "past"
        HintRole,
        SpokenLabelRole,
        LocationTextRole,
        CanGuideRole,
        EventIdRole,
    };

    /// One drawn row.
    struct Row
    {
        QString eventId;
        QString title;
        QString typeLabel;
        QString startText;
        QString endText;
        QString startColour;
        QString titleColour;
        QString typeColour;
        QString statusText;
        QString statusColour;
        QString statusSpoken;
        int rollingValue = 0;
        double progress = 0;
        QString card;
        QString hint;
        QString spokenLabel;
        QString locationText;
        QString durationText; ///< the lecture's length, shown by later lectures
        bool canGuide = false;
        friend bool operator==(const Row &, const Row &) = default;
    };

    /// The row of one event in its state (absent from the map: later).
    [[nodiscard]] static Row rowFor(const ScheduleEventDTO &event, const timetable::ScheduleTimeState &state);

    explicit ScheduleDayRows(QObject *parent = nullptr);

    /// `events` in the day's order; `states` keyed by `ScheduleEventDTO::id()`.
    void setDay(
        const QList<ScheduleEventDTO> &events, const QHash<QString, timetable::ScheduleTimeState> &states);

    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }
    [[nodiscard]] const QList<ScheduleEventDTO> &events() const { return m_events; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<ScheduleEventDTO> m_events;
    QList<Row> m_rows;
};

} // namespace qvn
