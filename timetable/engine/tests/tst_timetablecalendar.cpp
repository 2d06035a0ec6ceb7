// SPDX-License-Identifier: MIT
// The fixed campus calendar: days and weeks in Europe/Zurich across daylight-saving changes,
// whatever the process zone or locale; date formats; course numbers.
#include "timetable/engine/coursenumbers.h"
#include "timetable/engine/timetablecalendar.h"

#include <QRandomGenerator>
#include <QtTest>
#include <ctime>

using namespace qvn::timetable;

namespace {

// Builds a wall-clock time in the campus zone, so expected values keep their date and hour on both
// sides of a clock change.
QDateTime zurichTime(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), timetableTimeZone());
}

// The variable alone is not enough: tzset() makes the C library read it again. The change holds
// for the whole process, not just for the calling test.
void setProcessZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

// Expected values are campus wall-clock times, while several inputs are UTC instants or
// process-local times, so the functions have to convert before they look at a date. The 2025 clock
// changes on 30 March and 26 October supply weeks of 167 and 169 hours. One test changes the
// process zone and the default locale, both shared by all tests in this program, and sets them
// again at its end. The course number tests at the end are independent of the calendar.
class TestTimetableCalendar : public QObject
{
    Q_OBJECT
private slots:
    void zoneIsTheCampusZone()
    {
        // CI must never run on the machine-zone fallback: the zone database must know Zurich.
        QVERIFY(timetableTimeZone().isValid());
        // A machine-zone fallback would also be valid, so only the id tells it from the real zone.
        QCOMPARE(timetableTimeZone().id(), QByteArray("Europe/Zurich"));
    }

    void weekStarts_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("weekStart");
        // The clocks go forward on this Sunday: the date lies two hours ahead of UTC, while the
        // Monday it belongs to lies one hour ahead.
        QTest::newRow("Sunday 23:30") << zurichTime(2025, 3, 30, 23, 30) << zurichTime(2025, 3, 24);
        QTest::newRow("Monday 00:00") << zurichTime(2025, 3, 24) << zurichTime(2025, 3, 24);
        QTest::newRow("Saturday") << zurichTime(2025, 3, 29, 12) << zurichTime(2025, 3, 24);
        QTest::newRow("autumn Sunday") << zurichTime(2025, 10, 26, 23, 59) << zurichTime(2025, 10, 20);
        // At 22:30 UTC it is already 00:30 on 31 March in Zurich, so taking the UTC date would
        // give a week start seven days too early.
        QTest::newRow("UTC instant late Sunday is Monday in Zurich")
            << QDateTime(QDate(2025, 3, 30), QTime(22, 30), QTimeZone::utc()) << zurichTime(2025, 3, 31);
    }
    void weekStarts()
    {
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, weekStart);
        // QDateTime compares instants, so a result expressed in another zone would still be equal.
        QCOMPARE(startOfWeek(date), weekStart);
    }

    void weekStepsAcrossClockChanges_data()
    {
        QTest::addColumn<QDateTime>("monday");
        QTest::addColumn<qint64>("hoursToNext");
        // A week has 7 × 24 = 168 hours. The one with the spring change loses an hour and the one
        // with the autumn change gains one.
        QTest::newRow("spring") << zurichTime(2025, 3, 24) << qint64(167);
        QTest::newRow("autumn") << zurichTime(2025, 10, 20) << qint64(169);
        QTest::newRow("plain week") << zurichTime(2025, 5, 5) << qint64(168);
    }
    void weekStepsAcrossClockChanges()
    {
        QFETCH(QDateTime, monday);
        QFETCH(qint64, hoursToNext);
        // The step has to count calendar days. Adding 168 hours would end at Monday 01:00 in
        // spring and at Sunday 23:00 in autumn.
        const QDateTime next = addingWeeks(1, monday);
        QCOMPARE(monday.secsTo(next), hoursToNext * 3600);
        QCOMPARE(inTimetableZone(next).time(), QTime(0, 0));
        // The last second before the next Monday still belongs to the week that began at monday.
        QCOMPARE(startOfWeek(next.addSecs(-1)), monday);
        QCOMPARE(weeksBetween(monday, next), 1);
        QCOMPARE(addingWeeks(-1, next), monday);
    }

    void weeksBetweenCounts_data()
    {
        QTest::addColumn<QDateTime>("a");
        QTest::addColumn<QDateTime>("b");
        QTest::addColumn<int>("weeks");
        // Almost seven days pass here, yet no Monday is crossed, so the count is 0.
        QTest::newRow("Monday to its Sunday")
            << zurichTime(2025, 3, 24) << zurichTime(2025, 3, 30, 23, 59) << 0;
        // Twelve hours are enough for a count of 1, because the two dates lie in different
        // calendar weeks.
        QTest::newRow("Sunday to next day") << zurichTime(2025, 3, 30, 12) << zurichTime(2025, 3, 31) << 1;
        // The weeks start on 3 November and 29 September, 35 days apart, and the sign shows that b
        // is earlier.
        QTest::newRow("backwards") << zurichTime(2025, 11, 5) << zurichTime(2025, 10, 1) << -5;
        QTest::newRow("across the year") << zurichTime(2025, 12, 29) << zurichTime(2026, 1, 5) << 1;
    }
    void weeksBetweenCounts()
    {
        QFETCH(QDateTime, a);
        QFETCH(QDateTime, b);
        QFETCH(int, weeks);
        QCOMPARE(weeksBetween(a, b), weeks);
    }

    void dayHelpers()
    {
        // The list covers Monday to Friday only, here 20 to 24 October.
        const QList<QDateTime> days = weekDays(zurichTime(2025, 10, 20));
        QCOMPARE(days.size(), 5);
        QCOMPARE(days.first(), zurichTime(2025, 10, 20));
        QCOMPARE(days.last(), zurichTime(2025, 10, 24));
        QVERIFY(isWeekend(zurichTime(2025, 3, 29)));
        QVERIFY(!isWeekend(zurichTime(2025, 3, 28, 23, 59)));
        QVERIFY(isSameDay(zurichTime(2025, 3, 30, 0, 1), zurichTime(2025, 3, 30, 23, 59)));
        QVERIFY(!isSameDay(zurichTime(2025, 3, 30, 23, 59), zurichTime(2025, 3, 31)));
        // This day has 25 hours, so 15:00 is 16 hours after midnight. Going back 15 hours would
        // stop at 01:00.
        QCOMPARE(startOfDay(zurichTime(2025, 10, 26, 15)), zurichTime(2025, 10, 26));
    }

    // Random instants over several years, under other process zones and a Sunday-first
    // locale: every week start is a Zurich Monday 00:00 at or before the instant, and the
    // next week start comes after it.
    void weekStartIgnoresProcessZoneAndLocale_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("Los Angeles") << QByteArray("America/Los_Angeles");
        QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo");
    }
    void weekStartIgnoresProcessZoneAndLocale()
    {
        QFETCH(QByteArray, zone);
        const QByteArray oldZone = qgetenv("TZ");
        setProcessZone(zone);
        // A week start taken from the default locale would now be a Sunday and fail the Monday
        // check below.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(QLocale().firstDayOfWeek(), Qt::Sunday);
        // In July Zurich is 7200 seconds ahead of UTC, Los Angeles 25200 behind and Tokyo 32400
        // ahead, so the check below catches a zone change that had no effect on a machine running
        // in Zurich time.
        const QDateTime probe(QDate(2025, 7, 1), QTime(12, 0), QTimeZone::utc());
        QVERIFY(probe.toLocalTime().offsetFromUtc() != 7200); // the process zone really changed

        // The fixed seed yields the same 2000 instants on each run, so a failure can be repeated.
        QRandomGenerator random(36);
        const qint64 from = QDateTime(QDate(2023, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
        const qint64 to = QDateTime(QDate(2028, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
        for (int i = 0; i < 2000; ++i) {
            const QDateTime instant
                = QDateTime::fromSecsSinceEpoch(from + qint64(random.bounded(double(to - from))));
            // The instant stays the same but is now expressed in the process zone, whose date
            // often differs from the one in Zurich.
            const QDateTime start = startOfWeek(instant.toLocalTime());
            const QDateTime local = inTimetableZone(start);
            QCOMPARE(local.date().dayOfWeek(), int(Qt::Monday));
            QCOMPARE(local.time(), QTime(0, 0));
            // Together with the next check this places the instant in the half-open week from
            // start up to the following Monday.
            QVERIFY(start <= instant);
            QVERIFY(addingWeeks(1, start) > instant);
            QCOMPARE(weeksBetween(start, instant), 0);
        }
        QLocale::setDefault(QLocale::c());
        setProcessZone(oldZone);
    }

    void formatsInCampusTime_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // 2025-03-30 23:30 UTC is already Monday 31 March in Zurich.
        QTest::newRow("LLLL yyyy") << "LLLL yyyy"
                                   << "en_GB"
                                   << "March 2025";
        // The patterns use Unicode date letters: the weekday is EEEE here, where Qt's own format
        // strings would write dddd.
        QTest::newRow("EEEE d MMMM") << "EEEE d MMMM"
                                     << "en_GB"
                                     << "Monday 31 March";
        QTest::newRow("EEEE, d MMMM yyyy") << "EEEE, d MMMM yyyy"
                                           << "en_GB"
                                           << "Monday, 31 March 2025";
        QTest::newRow("d MMMM yyyy") << "d MMMM yyyy"
                                     << "en_GB"
                                     << "31 March 2025";
        QTest::newRow("EEEE") << "EEEE"
                              << "en_GB"
                              << "Monday";
        QTest::newRow("EEE") << "EEE"
                             << "en_GB"
                             << "Mon";
        QTest::newRow("d") << "d"
                           << "en_GB"
                           << "31";
        QTest::newRow("HH:mm POSIX") << "HH:mm"
                                     << "en_US_POSIX"
                                     << "01:30";
        // Text between single quotes is copied as it stands, although letters such as "a" have a
        // meaning in a pattern.
        QTest::newRow("quoted literal") << "'at' HH:mm"
                                        << "en_US_POSIX"
                                        << "at 01:30";
    }
    void formatsInCampusTime()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        const QDateTime instant(QDate(2025, 3, 30), QTime(23, 30), QTimeZone::utc());
        QCOMPARE(formatDate(instant, pattern, QLocale(locale)), text);
    }

    void courseNumbersFound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("digits");
        // The two lists show the normal form: hyphens between the digit groups, whatever separator
        // was read, with the capital letter attached if there is one.
        const QStringList one { QStringLiteral("123-4567-89L") };
        const QStringList bare { QStringLiteral("123-4567-89") };
        QTest::newRow("hyphens") << "123-4567-89L" << one << "123456789";
        QTest::newRow("spaces") << "123 4567 89L" << one << "123456789";
        QTest::newRow("full stops") << "123.4567.89L" << one << "123456789";
        QTest::newRow("en dashes") << u"123\u20134567\u201389L"_qs << one << "123456789";
        // A separator may be missing altogether, and the result still gets both hyphens.
        QTest::newRow("one separator missing") << "1234567 89" << bare << "123456789";
        QTest::newRow("lower-case letter after a space") << "123 4567 89 l" << bare << "123456789";
        // The last character only looks like a Latin M. Without folding, the same course would
        // appear under two different numbers.
        QTest::newRow("Cyrillic capital folded")
            << u"123-4567-89\u041C"_qs << QStringList { "123-4567-89M" } << "123456789";
        // A longer run of digits is not cut down to a course number, but the digits column still
        // holds the first nine digits of the text.
        QTest::newRow("digit before") << "0123-4567-89" << QStringList {} << "012345678";
        QTest::newRow("digit after") << "123-4567-890" << QStringList {} << "123456789";
        // Three characters between the groups are too many, so no number is found, while the nine
        // digits are unaffected.
        QTest::newRow("two separators") << "123 - 4567 - 89" << QStringList {} << "123456789";
        QTest::newRow("three letters") << "123-4567-89ABC" << QStringList {} << "123456789";
        QTest::newRow("lower-case letter") << "123-4567-89l" << QStringList {} << "123456789";
        // The letters after the space belong to a word of their own, so the number ends without a
        // letter.
        QTest::newRow("ends before a space") << "123-4567-89 LX9" << bare << "123456789";
        // Duplicates are compared in normal form, so the spelling with spaces counts as the same
        // number.
        QTest::newRow("repeats once") << "123-4567-89L and 123-4567-89L, 123 4567 89L" << one << "123456789";
        QTest::newRow("two in order") << "252-0027-00U then 123-4567-89L"
                                      << QStringList { "252-0027-00U", "123-4567-89L" } << "252002700";
        QTest::newRow("empty") << "" << QStringList {} << "";
        QTest::newRow("few digits") << "room 12" << QStringList {} << "12";
        // Arabic-Indic digits are kept as digits and only the "x" is dropped, but they do not make
        // a course number.
        QTest::newRow("other scripts' digits")
            << u"\u0661\u0662\u0663x45"_qs << QStringList {} << u"\u0661\u0662\u066345"_qs;
    }
    void courseNumbersFound()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        QFETCH(QString, digits);
        // The two functions are checked separately because courseNumberDigits() does not require
        // the text to hold a valid course number.
        QCOMPARE(courseNumbers(text), numbers);
        QCOMPARE(courseNumberDigits(text), digits);
    }
};

QTEST_GUILESS_MAIN(TestTimetableCalendar)
#include "tst_timetablecalendar.moc"
