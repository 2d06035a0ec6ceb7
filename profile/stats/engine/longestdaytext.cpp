// SPDX-License-Identifier: MIT
#include "profile/stats/engine/longestdaytext.h"

#include "sharing/stats/campushourstext.h"

#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace qvn {

namespace {

// Writes the longest day as hours and a localised date. longestDayText turns a missing or invalid
// day into a dash and otherwise passes the date to shortDayDate, which asks ICU for the locale's
// pattern, formats with it and converts the text through fromIcu. When ICU reports a failure, Qt's
// own short date is used instead.
QString fromIcu(const icu::UnicodeString &text)
{
    // Both sides hold UTF-16, and this constructor copies, so the result outlives the ICU string.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

QString shortDayDate(const QDate &date, const QLocale &locale)
{
    if (!date.isValid())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    // Must come before the generator is used, as it may be null after a failure.
    if (U_FAILURE(status))
        return locale.toString(date, QLocale::ShortFormat);
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"EEEdMMM"), status);
    icu::SimpleDateFormat format(pattern, icuLocale, status);
    // One check covers both calls above: ICU functions do nothing when handed a status that
    // already failed.
    if (U_FAILURE(status))
        return locale.toString(date, QLocale::ShortFormat);
    // Noon in UTC, formatted in UTC: the calendar date stays the date whatever the zones.
    format.setTimeZone(*icu::TimeZone::getGMT());
    const QDateTime noon(date, QTime(12, 0), Qt::UTC);
    icu::UnicodeString text;
    format.format(UDate(noon.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

QString longestDayText(const std::optional<PresenceStats::LongestDay> &longest, const QLocale &locale)
{
    if (!longest || !longest->day.isValid())
        return QStringLiteral("\u2014");
    return QStringLiteral("%1 \u00B7 %2")
        .arg(formatHours(longest->hours), shortDayDate(longest->day.date(), locale));
}

} // namespace qvn
