// SPDX-License-Identifier: MIT
// The browse modes' pure rules: canteen order and pictures, study free windows and labels in
// campus time, hours texts, and the study list orders.
#include "navigate/canteenorder.h"
#include "navigate/navstudyroom.h"
#include "navigate/studywindow.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>

using namespace qvn;

namespace {

// Expected labels are campus wall-clock times, so they must not depend on the time zone of the
// machine that runs the tests.
const QTimeZone kZurich("Europe/Zurich");

QDateTime zurich(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), kZurich);
}

// Either coordinate and the open state can be left out separately, as the ordering rules treat
// each gap differently.
CanteenDTO canteen(
    const char *id, std::optional<double> lon, std::optional<double> lat, std::optional<bool> open)
{
    CanteenDTO c;
    c.id = QLatin1String(id);
    c.lon = lon;
    c.lat = lat;
    c.openNow = open;
    return c;
}

DishDTO dish(const char *canteenId, std::optional<QString> image)
{
    DishDTO d;
    d.canteenId = QLatin1String(canteenId);
    d.imageUrl = std::move(image);
    return d;
}

// Leaves the opening hours unset, so a window found for this record can come only from the
// freeUntil text.
OccupancyDTO bookable(const char *freeUntil, bool bookedNow = false)
{
    OccupancyDTO o;
    o.band = QStringLiteral("quiet");
    o.bookable = true;
    o.bookedNow = bookedNow;
    o.freeUntil = QLatin1String(freeUntil);
    return o;
}

// The counterpart of bookable: no booking data, so a window can come only from the hours, where
// the second entry is the closing time.
OccupancyDTO openWith(QList<QString> hours)
{
    OccupancyDTO o;
    o.band = QStringLiteral("quiet");
    o.openNow = true;
    o.hoursToday = std::move(hours);
    return o;
}

NavStudyRoom studyRoom(
    const QString &id, std::optional<OccupancyDTO> occupancy, std::optional<double> distance)
{
    NavStudyRoom room;
    room.feature.id = id;
    room.occupancy = std::move(occupancy);
    room.distanceM = distance;
    return room;
}

// Everything but the band is optional, so a test can change one sort key and leave the others
// absent.
OccupancyDTO occupancy(const char *band, std::optional<QString> confidence = {},
    std::optional<QString> source = {}, std::optional<int> people = {}, std::optional<bool> fewDevices = {})
{
    OccupancyDTO o;
    o.band = QLatin1String(band);
    o.confidence = std::move(confidence);
    o.source = std::move(source);
    o.peopleEst = people;
    o.fewDevices = fewDevices;
    return o;
}

} // namespace

class TestNavBrowse : public QObject
{
    Q_OBJECT
private slots:
    // The zone data comes from the system or from Qt. If it were missing, the date tests would
    // fail in confusing ways; this check names the cause.
    void campusZoneIsKnown() { QVERIFY(kZurich.isValid()); }

    void canteenOrder()
    {
        const NavLonLat here { 8.5, 47.3 };
        // Open canteens come first, and distance decides only within the same state. The closed
        // one is by far the nearest, 0.0001 degrees away, and still ends up last. The two without
        // a usable position are left out.
        const QList<CanteenDTO> shown = canteensForMap(
            {
                canteen("closed-near", 8.5001, 47.3, false),
                canteen("open-far", 8.51, 47.3, true),
                canteen("no-lat", 8.5, std::nullopt, true),
                canteen("unknown-mid", 8.505, 47.3, std::nullopt), // absent counts as open
                canteen("nan", qQNaN(), 47.3, true),
            },
            here);
        QStringList ids;
        for (const CanteenDTO &c : shown)
            ids.append(c.id);
        QCOMPARE(ids, (QStringList { "unknown-mid", "open-far", "closed-near" }));
        // A missing coordinate gives a huge but finite distance, so such a canteen sorts behind
        // the real ones and comparisons still work.
        QCOMPARE(canteenDistanceM(canteen("x", std::nullopt, 47.3, true), here), 1e9);
        // Both points share a longitude, so only latitude counts: 0.001 degrees * 111132 m =
        // 111.132 m.
        QVERIFY(qAbs(canteenDistanceM(canteen("y", 8.5, 47.301, true), here) - 111.132) < 1e-6);
    }

    void canteenPictures()
    {
        // A (1, none), B (1, x), C (1, y), D (2, z); an empty address still wins for its canteen.
        const auto images = canteenImages(
            { dish("1", std::nullopt), dish("1", QStringLiteral("x")), dish("1", QStringLiteral("y")),
                dish("2", QStringLiteral("z")), dish("3", QString()), dish("3", QStringLiteral("later")) });
        // The first dish that has an address decides for its canteen. A dish without one is passed
        // over, so canteen 1 gets "x", and the later "y" no longer changes it.
        QCOMPARE(images, (QHash<QString, QString> { { "1", "x" }, { "2", "z" }, { "3", "" } }));
    }

    void freeWindows_data()
    {
        QTest::addColumn<OccupancyDTO>("record");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<std::optional<int>>("minutes");
        QTest::addColumn<QString>("label");
        // Campus time is two hours ahead of UTC on this date, which the UTC rows below rely on.
        const QDateTime afternoon = zurich(2025, 4, 30, 15, 0);
        QTest::newRow("midnight with offset: rest of the day")
            << bookable("2025-05-01T00:00:00+02:00") << afternoon << true << std::optional<int>()
            << "Free for the rest of the day";
        // 22:00 UTC is 00:00 on 1 May on campus. Midnight has to be recognised after conversion to
        // campus time, not in the text as written.
        QTest::newRow("the same instant written in UTC")
            << bookable("2025-04-30T22:00:00Z") << afternoon << true << std::optional<int>()
            << "Free for the rest of the day";
        // 16:30 UTC is 18:30 on campus, 210 minutes after 15:00.
        QTest::newRow("UTC text shown in campus time")
            << bookable("2025-04-30T16:30:00Z") << afternoon << true << std::optional<int>(210)
            << "Free until 18:30";
        // 60 minutes and 30.5 seconds are left; the count is cut to whole minutes and the label
        // drops the seconds.
        QTest::newRow("fractional seconds") << bookable("2025-04-30T16:00:30.500+02:00") << afternoon << true
                                            << std::optional<int>(60) << "Free until 16:00";
        // The check for the past has to come before the midnight rule, or this morning's midnight
        // would read as free for the rest of the day.
        QTest::newRow("a past midnight is no window")
            << bookable("2025-04-30T00:00:00+02:00") << afternoon << false << std::optional<int>() << "";
        QTest::newRow("midnight days ahead: rest of the day")
            << bookable("2025-05-03T00:00:00+02:00") << afternoon << true << std::optional<int>()
            << "Free for the rest of the day";
        // 59 seconds make zero whole minutes, and a window of zero minutes is treated as no
        // window.
        QTest::newRow("under a minute")
            << bookable("2025-04-30T15:00:59+02:00") << afternoon << false << std::optional<int>() << "";
        // The free time lies three hours ahead, but a booking that is running now rules the window
        // out.
        QTest::newRow("booked now") << bookable("2025-04-30T18:00:00+02:00", true) << afternoon << false
                                    << std::optional<int>() << "";
        // Without an offset the instant is ambiguous, so the text is rejected and not read as
        // campus or local time.
        QTest::newRow("no offset") << bookable("2025-04-30T18:00:00") << afternoon << false
                                   << std::optional<int>() << "";
        QTest::newRow("not a date") << bookable("soon") << afternoon << false << std::optional<int>() << "";
        QTest::newRow("open until 20:00 at 19:30")
            << openWith({ "08:00", "20:00" }) << zurich(2025, 4, 30, 19, 30) << true << std::optional<int>(30)
            << "Open until 20:00";
        QTest::newRow("open, at closing time") << openWith({ "08:00", "20:00" }) << zurich(2025, 4, 30, 20, 0)
                                               << false << std::optional<int>() << "";
        // A closing time of 00:00 means the end of this day, not its start. As with a booking
        // until midnight, the window exists but carries no minute count, although 60 minutes are
        // left.
        QTest::newRow("closing at 00:00") << openWith({ "08:00", "00:00" }) << zurich(2025, 4, 30, 23, 0)
                                          << true << std::optional<int>() << "Open for the rest of the day";
        // Exactly two entries, opening and closing, are accepted. With one or three it is unclear
        // which closing time applies, so no window is given.
        QTest::newRow("one hours entry")
            << openWith({ "08:00" }) << afternoon << false << std::optional<int>() << "";
        QTest::newRow("three hours entries")
            << openWith({ "08:00", "12:00", "20:00" }) << afternoon << false << std::optional<int>() << "";
        QTest::newRow("unreadable closing")
            << openWith({ "08:00", "late" }) << afternoon << false << std::optional<int>() << "";
        // Spring forward (29 March 2026, 02:00 → 03:00) and fall back (25 October 2026).
        QTest::newRow("spring-forward day")
            << bookable("2026-03-29T04:00:00+02:00") << zurich(2026, 3, 29, 1, 30) << true
            << std::optional<int>(90) << "Free until 04:00";
        // Minutes are real elapsed time, not the difference between clock readings. Here 01:30 to
        // 03:30 looks like 120 minutes, but the repeated hour makes it 180. On the spring day
        // above, 01:30 to 04:00 looks like 150 and is 90.
        QTest::newRow("fall-back day") << bookable("2026-10-25T02:30:00Z") << zurich(2026, 10, 25, 1, 30)
                                       << true << std::optional<int>(180) << "Free until 03:30";
    }
    void freeWindows()
    {
        QFETCH(OccupancyDTO, record);
        QFETCH(QDateTime, now);
        QFETCH(bool, exists);
        QFETCH(std::optional<int>, minutes);
        QFETCH(QString, label);
        const auto window = studyFreeWindow(record, now);
        QCOMPARE(window.has_value(), exists);
        // The minutes are compared only where a window exists. An empty count inside an existing
        // window means the rest of the day, which is not the same as having no window.
        if (window)
            QCOMPARE(window->minutes, minutes);
        // A missing label is turned into an empty text so that both cases fit one column.
        QCOMPARE(studyFreeLabel(record, now).value_or(QString()), label);
        QVERIFY(!studyFreeWindow(std::nullopt, now));
    }

    void hoursTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("closing");
        QTest::addColumn<std::optional<int>>("minutes");
        // Minutes since midnight: 18 * 60 + 30 = 1110.
        QTest::newRow("18:30") << "18:30" << false << std::optional(1110);
        QTest::newRow("8:05") << "8:05" << false << std::optional(485);
        // The same text has two meanings. As a closing time, midnight is the end of the day, 24 *
        // 60 = 1440; as an opening time it is 0.
        QTest::newRow("00:00 closing") << "00:00" << true << std::optional(1440);
        QTest::newRow("00:00 opening") << "00:00" << false << std::optional(0);
        QTest::newRow("24:00") << "24:00" << true << std::optional(1440);
        QTest::newRow("seconds ignored") << "18:30:59" << false << std::optional(1110);
        // The hour goes through ordinary number parsing, which accepts a leading plus sign.
        QTest::newRow("signed") << "+8:00" << false << std::optional(480);
        QTest::newRow("no colon") << "1830" << false << std::optional<int>();
        QTest::newRow("empty pieces dropped") << "::18::30" << false << std::optional(1110);
        QTest::newRow("letters") << "ab:cd" << false << std::optional<int>();
        // The hour does not fit an int, so parsing fails and there is no result, instead of a
        // wrapped number.
        QTest::newRow("huge") << "99999999999:00" << false << std::optional<int>();
        QTest::newRow("empty") << "" << false << std::optional<int>();
    }
    void hoursTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, closing);
        QFETCH(std::optional<int>, minutes);
        QCOMPARE(minutesOfDayFromHHMM(text, closing), minutes);
    }

    void bestAndLeastBusyOrders()
    {
        const auto quietHigh = studyRoom("a", occupancy("quiet", QStringLiteral("high")), 500);
        const auto quietEstimate = studyRoom("b", occupancy("quiet", {}, QStringLiteral("estimate")), 1);
        // The better supported reading wins although its room is 500 m away and the other only 1
        // m; distance is the last key in this order. The reverse call makes sure that the two do
        // not each come before the other.
        QVERIFY(studyBeforeOrder(quietHigh, quietEstimate, StudySort::best));
        QVERIFY(!studyBeforeOrder(quietEstimate, quietHigh, StudySort::best));
        // Equal on every key: nearer first; no distance counts as 1e9 m.
        const auto near = studyRoom("c", occupancy("busy"), 10);
        const auto far = studyRoom("d", occupancy("busy"), std::nullopt);
        QVERIFY(studyBeforeOrder(near, far, StudySort::best));
        QVERIFY(!studyBeforeOrder(far, near, StudySort::best));
        // Least busy: band, then people; few devices count as 2.
        const auto busyFive = studyRoom("e", occupancy("busy", {}, {}, 5), 100);
        const auto busyFew = studyRoom("f", occupancy("busy", {}, {}, std::nullopt, true), 900);
        const auto busyUnknown = studyRoom("g", occupancy("busy"), 1);
        // Few devices count as 2 people, fewer than 5, so this room comes first even at 900 m
        // against 100 m.
        QVERIFY(studyBeforeOrder(busyFew, busyFive, StudySort::leastBusy));
        // With neither a people count nor the few-devices flag, a room ranks behind a known count,
        // although it is only 1 m away.
        QVERIFY(studyBeforeOrder(busyFive, busyUnknown, StudySort::leastBusy));
        QVERIFY(studyBeforeOrder(busyUnknown, busyFive, StudySort::closest));
        QCOMPARE(studySortFromName(QStringLiteral("leastBusy")), std::optional(StudySort::leastBusy));
        // Names must match exactly, including case; an unknown name gives no value and not a
        // default order.
        QCOMPARE(studySortFromName(QStringLiteral("Best")), std::optional<StudySort>());
    }

    // Every order is a strict weak ordering on random rooms, hostile values included.
    void ordersAreStrictWeak()
    {
        // A fixed seed makes the rooms the same on every run, so a failure can be repeated.
        QRandomGenerator random(7);
        // "packed" is not a band used by the other tests; it checks that an unexpected value still
        // gets a consistent place in the order.
        const QStringList bands { "empty", "quiet", "busy", "full", "packed" };
        QList<NavStudyRoom> rooms;
        for (int i = 0; i < 60; ++i) {
            std::optional<OccupancyDTO> record;
            if (random.bounded(5) != 0) {
                // The temporary byte array lives until the end of this statement, and occupancy
                // copies the text into a QString before that.
                record = occupancy(bands.at(int(random.bounded(5))).toLatin1().constData());
                if (random.bounded(2))
                    record->confidence = QStringLiteral("high");
                if (random.bounded(2))
                    record->source = QStringLiteral("estimate");
                // The small ranges, 0 to 3 people and distances of 0 to 40 in steps of 10, are
                // there to produce many ties, where a faulty order is most likely to show.
                if (random.bounded(2))
                    record->peopleEst = int(random.bounded(4));
                if (random.bounded(2))
                    record->fewDevices = true;
            }
            std::optional<double> distance;
            if (random.bounded(4) != 0)
                distance = double(random.bounded(5)) * 10;
            rooms.append(studyRoom(QString::number(i), record, distance));
        }
        // Sorting functions such as std::sort require a strict weak ordering; without one their
        // behaviour is undefined. The loops check its four conditions one by one for each sort
        // mode.
        for (StudySort sort : { StudySort::best, StudySort::leastBusy, StudySort::closest }) {
            const auto before = [sort](const NavStudyRoom &a, const NavStudyRoom &b) {
                return studyBeforeOrder(a, b, sort);
            };
            for (const NavStudyRoom &a : rooms) {
                // No room comes before itself.
                QVERIFY(!before(a, a));
                for (const NavStudyRoom &b : rooms) {
                    QVERIFY(!(before(a, b) && before(b, a)));
                    // Checking all triples would mean 60 * 60 * 60 per mode, so the third room is
                    // taken from the first 20 only.
                    for (const NavStudyRoom &c : rooms.mid(0, 20)) {
                        if (before(a, b) && before(b, c))
                            QVERIFY(before(a, c));
                        // Rooms that tie must form groups: if a ties with b and b with c, then a
                        // ties with c. This breaks easily when a missing value is skipped in the
                        // comparison instead of being given a fixed rank.
                        const bool abTie = !before(a, b) && !before(b, a);
                        const bool bcTie = !before(b, c) && !before(c, b);
                        if (abTie && bcTie)
                            QVERIFY(!before(a, c) && !before(c, a));
                    }
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestNavBrowse)
#include "tst_navbrowse.moc"
