// SPDX-License-Identifier: MIT
// The browse lists' card texts, pills and filter chips, and the walking fact.
#include "navigate/placecardtexts.h"
#include "navigate/walkfact.h"

#include <QtTest>

using namespace qvn;

namespace {

// Compares whole strings and pills with the results of the list text functions, so a change in
// wording, separator or rounding fails the row that names the case. A table test is a pair of
// slots: the one ending in _data fills named columns, and its partner fetches them by those names.
// The default locale is set before a test function or row runs and put back afterwards, since
// number formatting depends on it. The helpers above the class build expected pills and hold the
// point from which walks are measured.
NavPill pill(const char *text, NavPillKind kind, const char *symbol = "")
{
    return { QString::fromUtf8(text), kind, QString::fromLatin1(symbol) };
}

// Longitude comes first, then latitude. The walk rows with a distance keep one of the two and
// shift the other.
const NavLonLat kRef { 8.5, 47.0 };

} // namespace

class TestPlaceCardTexts : public QObject
{
    Q_OBJECT

private slots:
    // Numbers are written in the default locale's form: English here.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The default locale belongs to the whole process, so it must not stay changed after a test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // One band key yields two pills of the same kind: a short one without a symbol, and one with a
    // symbol whose wording may differ. Keys that are not recognised end in the neutral pair.
    void pills_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<NavPill>("occupancy");
        // The underscore keeps this apart from the "band" column, because QFETCH declares a local
        // variable with the column's name.
        QTest::addColumn<NavPill>("band_");
        using K = NavPillKind;
        QTest::newRow("empty") << "empty" << pill("Free", K::green)
                               << pill("Empty", K::green, "checkmark.circle.fill");
        QTest::newRow("quiet") << "quiet" << pill("Free spots", K::green)
                               << pill("Quiet", K::green, "leaf.fill");
        QTest::newRow("busy") << "busy" << pill("Busy", K::amber) << pill("Busy", K::amber, "person.2.fill");
        QTest::newRow("full") << "full" << pill("Full", K::red) << pill("Full", K::red, "person.3.fill");
        // Keys match by exact case: "Busy" is not "busy" and is treated like an unknown key.
        QTest::newRow("other case") << "Busy" << pill("Unknown", K::neutral)
                                    << pill("Occupancy unknown", K::neutral, "person.3");
        QTest::newRow("unknown") << "unknown" << pill("Unknown", K::neutral)
                                 << pill("Occupancy unknown", K::neutral, "person.3");
        QTest::newRow("empty text") << "" << pill("Unknown", K::neutral)
                                    << pill("Occupancy unknown", K::neutral, "person.3");
    }
    void pills()
    {
        QFETCH(QString, band);
        QFETCH(NavPill, occupancy);
        QFETCH(NavPill, band_);
        QCOMPARE(occupancyPill(band), occupancy);
        QCOMPARE(bandPill(band), band_);
    }

    // The open state has three values: open, closed and not known. "All closed" needs at least one
    // canteen and a definite "closed" from each of them.
    void canteens_data()
    {
        QTest::addColumn<QList<std::optional<bool>>>("open");
        QTest::addColumn<bool>("allClosed");
        QTest::addColumn<std::optional<NavPill>>("firstPill");
        const auto closed = std::optional(pill("Closed", NavPillKind::red));
        // An empty list must not count as closed, although no canteen in it is open.
        QTest::newRow("none") << QList<std::optional<bool>> {} << false << std::optional<NavPill>();
        QTest::newRow("three closed") << QList<std::optional<bool>> { false, false, false } << true << closed;
        // One unknown state is enough to deny "all closed", yet the first canteen still gets its
        // own red pill.
        QTest::newRow("closed and unknown")
            << QList<std::optional<bool>> { false, std::nullopt } << false << closed;
        QTest::newRow("open first") << QList<std::optional<bool>> { true, false } << false
                                    << std::optional(pill("Open", NavPillKind::green));
        // An unknown state gives no pill at all, rather than a neutral one.
        QTest::newRow("unknown only")
            << QList<std::optional<bool>> { std::nullopt } << false << std::optional<NavPill>();
    }
    void canteens()
    {
        QFETCH(QList<std::optional<bool>>, open);
        QFETCH(bool, allClosed);
        QFETCH(std::optional<NavPill>, firstPill);
        QList<CanteenDTO> list;
        for (const auto &state : open) {
            CanteenDTO c;
            c.openNow = state;
            list.append(c);
        }
        QCOMPARE(allCanteensClosed(list), allClosed);
        // first() must not be called on an empty list, so the "none" row checks the closed rule
        // alone.
        if (!list.isEmpty())
            QCOMPARE(canteenPill(list.first().openNow), firstPill);
    }

    // One canteen is filled in field by field, so each check depends on the assignments before it.
    // Subtitle parts that are missing leave no stray separator behind.
    void canteenSubtitleAndPicture()
    {
        CanteenDTO c;
        c.id = QStringLiteral("mensa");
        QCOMPARE(canteenSubtitle(c), QString());
        c.openingHours = QStringLiteral("11:00–14:00");
        QCOMPARE(canteenSubtitle(c), QStringLiteral("11:00–14:00"));
        c.building = QStringLiteral("HG");
        QCOMPARE(canteenSubtitle(c), QStringLiteral("HG · 11:00–14:00"));

        // Dish pictures are looked up by canteen id, which is why the id is set at the top.
        const QHash<QString, QString> dishes { { QStringLiteral("mensa"),
            QStringLiteral("/media/dish.png") } };
        // With neither a photo nor a dish there is no path, which differs from an empty path.
        QCOMPARE(canteenImagePath(c, {}), std::optional<QString>());
        QCOMPARE(canteenImagePath(c, dishes), std::optional(QStringLiteral("/media/dish.png")));
        // The canteen's own photo wins over the dish picture, which is still in the table at this
        // point.
        c.photo = PlacePhotoDTO { QStringLiteral("https://img.example/mensa.jpg"), {}, {} };
        QCOMPARE(canteenImagePath(c, dishes), std::optional(QStringLiteral("https://img.example/mensa.jpg")));
    }

    // The same number of hours is worded three ways: short on the chip, in full for speech, and as
    // a menu option. One hour needs the singular in the two long forms.
    void freeForTexts_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("option");
        QTest::newRow("0") << 0 << "Free for: any"
                           << "Free for at least: any time"
                           << "Any time";
        // A negative minimum reads the same as zero, meaning no minimum.
        QTest::newRow("-1") << -1 << "Free for: any"
                            << "Free for at least: any time"
                            << "Any time";
        QTest::newRow("1") << 1 << "Free for 1 h+"
                           << "Free for at least: 1 hour"
                           << "At least 1 hour";
        QTest::newRow("2") << 2 << "Free for 2 h+"
                           << "Free for at least: 2 hours"
                           << "At least 2 hours";
        QTest::newRow("3") << 3 << "Free for 3 h+"
                           << "Free for at least: 3 hours"
                           << "At least 3 hours";
    }
    void freeForTexts()
    {
        QFETCH(int, hours);
        QFETCH(QString, chip);
        QFETCH(QString, spoken);
        QFETCH(QString, option);
        QCOMPARE(freeForChipText(hours), chip);
        QCOMPARE(freeForSpokenLabel(hours), spoken);
        QCOMPARE(freeForOptionText(hours), option);
    }

    void sortTexts()
    {
        QCOMPARE(studySortDisplayName(StudySort::best), QStringLiteral("Best match"));
        QCOMPARE(studySortDisplayName(StudySort::leastBusy), QStringLiteral("Least busy"));
        QCOMPARE(studySortSpokenLabel(StudySort::closest), QStringLiteral("Sort by: Closest"));
        // The message takes the minimum in hours and works it into the sentence, here 2 as "2 h".
        QCOMPARE(studyFilteredEmptyMessage(2),
            QStringLiteral("No study place is free for 2 h or more right now."));
    }

    // The title is the code, else the name, else "Study place". The subtitle starts with the
    // floor, followed by the seat count or, without a usable count, the kind of place. The symbol
    // follows the type key.
    void studyCard_data()
    {
        QTest::addColumn<QString>("code"); // null: none
        QTest::addColumn<QString>("name"); // null: none
        QTest::addColumn<QString>("typeKey");
        QTest::addColumn<std::optional<qint64>>("seats");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("symbol");
        const auto none = std::optional<qint64>();
        QTest::newRow("code and seats") << "HG 3.04"
                                        << "Reading room"
                                        << "study" << std::optional<qint64>(24) << "HG 3.04"
                                        << "Floor 3 · 24 seats"
                                        << "studentdesk";
        // A null QString stands for a missing code here, so the title moves on to the name.
        QTest::newRow("name, no seats") << QString() << "Reading room"
                                        << "study" << none << "Reading room"
                                        << "Floor 3 · Study room"
                                        << "studentdesk";
        QTest::newRow("library") << QString() << QString() << "library" << none << "Study place"
                                 << "Floor 3 · Library"
                                 << "books.vertical.fill";
        // Zero is a known count and is shown, unlike a missing or negative one, which gives way to
        // the kind of place.
        QTest::newRow("library with 0 seats")
            << "HG L" << QString() << "library" << std::optional<qint64>(0) << "HG L"
            << "Floor 3 · 0 seats"
            << "books.vertical.fill";
        QTest::newRow("1 seat") << "HG 1" << QString() << "study" << std::optional<qint64>(1) << "HG 1"
                                << "Floor 3 · 1 seat"
                                << "studentdesk";
        // The comma in "1,200" comes from the US English locale set in init().
        QTest::newRow("many seats") << "AudiMax" << QString() << "study" << std::optional<qint64>(1200)
                                    << "AudiMax"
                                    << "Floor 3 · 1,200 seats"
                                    << "studentdesk";
        QTest::newRow("negative seats: no count")
            << "HG 2" << QString() << "study" << std::optional<qint64>(-4) << "HG 2"
            << "Floor 3 · Study room"
            << "studentdesk";
    }
    void studyCard()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, typeKey);
        QFETCH(std::optional<qint64>, seats);
        NavFeature f;
        // Null, not empty, is the mark for "leave the field unset", so an empty string in a row
        // would be assigned as a real code.
        if (!code.isNull())
            f.code = code;
        if (!name.isNull())
            f.name = name;
        f.typeKey = typeKey;
        f.seats = seats;
        // QTEST compares with the named column of the current row, so the three expected texts
        // need no QFETCH.
        QTEST(studyCardTitle(f), "title");
        // The floor's name is handed in by the caller; the feature built here does not carry one.
        QTEST(studyCardSubtitle(f, QStringLiteral("3")), "subtitle");
        QTEST(studyCardSymbol(f), "symbol");
    }

    // The free time only with a minimum set, read in campus time (09:00 in Zurich here).
    void studyCardMeta_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<std::optional<double>>("distance");
        QTest::addColumn<QString>("meta");
        // The room is free until a known time in this row too, but without a minimum the distance
        // stands alone. 42 m is shown as 40 m.
        QTest::newRow("no minimum") << 0 << std::optional(42.0) << "40 m";
        QTest::newRow("2 h") << 2 << std::optional(42.0) << "Free until 11:30 · 40 m";
        // With one part missing, the separator goes as well.
        QTest::newRow("2 h, no distance") << 2 << std::optional<double>() << "Free until 11:30";
        QTest::newRow("nothing") << 0 << std::optional<double>() << "";
    }
    void studyCardMeta()
    {
        QFETCH(int, hours);
        QFETCH(std::optional<double>, distance);
        QFETCH(QString, meta);
        NavStudyRoom room;
        OccupancyDTO occupancy;
        occupancy.bookable = true;
        occupancy.bookedNow = false;
        // In January Zurich is one hour ahead of UTC, so 10:30Z is expected as 11:30.
        occupancy.freeUntil = QStringLiteral("2027-01-15T10:30:00Z");
        room.occupancy = occupancy;
        room.distanceM = distance;
        // 08:00 UTC is 09:00 in Zurich, which leaves two and a half hours until the room is taken,
        // more than the two hours asked for.
        const QDateTime asOf(QDate(2027, 1, 15), QTime(8, 0), Qt::UTC);
        // The namespace is needed because the test slot of the same name hides the function inside
        // this class.
        QCOMPARE(qvn::studyCardMeta(room, hours, asOf), meta);
    }

    // Offsets are written as metres divided by the metres in one degree, so the intended distance
    // can be read from the row. Short distances are expected in steps of 5 m, and minutes come
    // from a pace of 1.25 m/s.
    void walk_data()
    {
        QTest::addColumn<std::optional<double>>("lon");
        QTest::addColumn<std::optional<double>>("lat");
        QTest::addColumn<QString>("text"); // empty: no fact
        const auto at = [](double v) { return std::optional(v); };
        QTest::newRow("same point") << at(8.5) << at(47.0) << "Right here";
        QTest::newRow("3 m north") << at(8.5) << at(47.0 + 3 / 111132.0) << "5 m · 1 min walk";
        // 150 m north: 2 min at 1.25 m/s.
        QTest::newRow("150 m north") << at(8.5) << at(47.0 + 150 / 111132.0) << "150 m · 2 min walk";
        // Around 1.5 min (112.5 m) the minutes round to the nearer whole number.
        QTest::newRow("just under 1.5 min") << at(8.5) << at(47.0 + 112 / 111132.0) << "110 m · 1 min walk";
        // 113 m takes 90.4 s, about 1.51 min, and so becomes 2 min; the distance goes to the
        // nearer step of five, 115 m.
        QTest::newRow("just over 1.5 min") << at(8.5) << at(47.0 + 113 / 111132.0) << "115 m · 2 min walk";
        // A degree of longitude shrinks with the cosine of the latitude, so the divisor is scaled
        // for 47 degrees. 2000 m at 1.25 m/s is 1600 s, or 26.7 min, shown as 27.
        QTest::newRow("2 km east") << at(8.5 + 2000 / (111320 * std::cos(47.0 * M_PI / 180))) << at(47.0)
                                   << "2.0 km · 27 min walk";
        // 999.6 m rounds to 1000 m: a kilometre, never "1000 m".
        QTest::newRow("999.6 m north") << at(8.5) << at(47.0 + 999.6 / 111132.0) << "1.0 km · 13 min walk";
        // Half a position is no position: either coordinate missing means no fact.
        QTest::newRow("no latitude") << at(8.5) << std::optional<double>() << "";
        QTest::newRow("no longitude") << std::optional<double>() << at(47.0) << "";
        // NaN compares false with everything, so a plain range check written as two comparisons
        // could let it through.
        QTest::newRow("not a number") << at(qQNaN()) << at(47.0) << "";
        // Latitude ends at 90 degrees, so 91 gives no fact rather than a distance.
        QTest::newRow("off the globe") << at(8.5) << at(91.0) << "";
    }
    void walk()
    {
        QFETCH(std::optional<double>, lon);
        QFETCH(std::optional<double>, lat);
        QFETCH(QString, text);
        const auto fact = walkFact(kRef, lon, lat);
        // An empty expected text stands for "no fact". Returning here keeps the checks below from
        // reading an empty optional.
        if (text.isEmpty()) {
            QVERIFY(!fact);
            return;
        }
        QVERIFY(fact);
        QCOMPARE(fact->symbol, QStringLiteral("figure.walk"));
        QCOMPARE(fact->text, text);
    }
};

// No application object is created, so the functions tested here must work without one.
QTEST_APPLESS_MAIN(TestPlaceCardTexts)
#include "tst_placecardtexts.moc"
