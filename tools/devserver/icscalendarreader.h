// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qvn::dev {

/// The texts of one calendar event: all the timetable import looks at.
struct IcsEventText
{
    QString summary;
    QString description;
    friend bool operator==(const IcsEventText &, const IcsEventText &) = default;
};

/// What an uploaded calendar file holds for the import.
struct IcsReading
{
    bool isCalendar = false; ///< the first line that is not blank is "BEGIN:VCALENDAR"
    QList<IcsEventText> events; ///< events with a summary or a description, in file order
    int eventsRead = 0; ///< VEVENT blocks read (at most the limit)
    bool truncated = false; ///< more VEVENTs followed than the limit; they were ignored
};

/// Reads the SUMMARY and DESCRIPTION of a calendar file's VEVENTs (RFC 5545) with libical.
///
/// Uploaded files are outside data, so the work is bounded whatever they hold: lines are
/// unfolded and split here, and libical parses only each event's own SUMMARY and DESCRIPTION
/// lines (value escapes and parameters), never the whole tree: components nested in an event
/// (alarms), dates, time zones and recurrence rules are skipped unread, so a huge COUNT or an
/// unknown TZID costs nothing and deep nesting never reaches a recursive parser. At most
/// `maxEvents` events are read; the rest are ignored. Text that is not UTF-8 is read as
/// Latin-1. Never throws; any bytes give a reading. Thread-safe.
[[nodiscard]] IcsReading readIcsCalendar(const QByteArray &bytes, int maxEvents = 10'000);

} // namespace qvn::dev
