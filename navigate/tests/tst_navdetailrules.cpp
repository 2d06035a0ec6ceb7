// SPDX-License-Identifier: MIT
// The place detail sheet's pure rules: where "Guide me there" leads and
// where Look Around opens per kind of selection, who is here, the friend's place line, the
// relative age, and the room's occupancy, time, seat and area texts.
#include "navigate/detaildestination.h"
#include "navigate/friendplaceline.h"
#include "navigate/friendshere.h"
#include "navigate/relativeage.h"
#include "navigate/roomdetailtexts.h"
#include "navigate/walkfact.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace qvn;

namespace {

// Ages in these tests are counted back from this one fixed instant instead of the system clock, so
// a border such as 900 s against 901 s falls the same way on each run.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// The id is used as the username too, so users with different ids also differ by name and a result
// list can be read by id alone.
UserDTO user(const QString &id)
{
    UserDTO u;
    u.id = id;
    u.username = id;
    return u;
}

// Builds a friend's position that is ageS seconds old at kNow; a negative age lies in the future,
// as -300 gives kNow plus 300 s. The point is fixed at 8.5, 47.3, which the friend rows below
// repeat in their expected values, and roomId stays unset unless a case fills it.
FriendLocation fix(
    const QString &id, double ageS, std::optional<QString> building, std::optional<QString> levelId)
{
    FriendLocation f;
    f.userId = id;
    f.lon = 8.5;
    f.lat = 47.3;
    f.building = std::move(building);
    f.levelId = std::move(levelId);
    // Seconds become whole milliseconds here, so an age of 10 moves the timestamp by -10000 ms.
    f.timestamp = kNow.addMSecs(qint64(-ageS * 1000));
    return f;
}

// The id is fixed to "r-1", which the expected destinations repeat. No polygons are set, so a room
// made here has a position only when a point is given.
NavFeature detailRoom(
    std::optional<QString> code, std::optional<QString> name, std::optional<NavLonLat> point)
{
    NavFeature f;
    f.id = QStringLiteral("r-1");
    f.code = std::move(code);
    f.name = std::move(name);
    f.point = point;
    return f;
}

} // namespace

// Apart from friendWithoutANameIsFriend(), each test reads one row of the table filled by the
// _data slot of the same name. Qt Test runs the _data slot first, outside init() and cleanup(),
// and then wraps those two around each row. Expected texts therefore have to be fixed literals,
// not something formatted with the default locale while the table is filled.
class TestNavDetailRules : public QObject
{
    Q_OBJECT

private slots:
    // Numbers are written in the default locale's form: English here.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The default locale is shared by the whole process, so it goes back to C after each row
    // instead of leaking into whatever runs next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Expected destinations are written by position: title, second text, room id, id of a place
    // that is not a room, room code, building, level, longitude, latitude. Swapping two neighbours
    // of the same type still compiles, so keep to this order when adding a row.
    void destinationPerKind_data()
    {
        QTest::addColumn<NavSelection>("selection");
        QTest::addColumn<std::optional<FriendLocation>>("friendFix");
        QTest::addColumn<std::optional<Destination>>("expected");

        // The room has both a code and the name "Lab". The code wins the title and the name turns
        // up nowhere; the building is used twice, as the second text and in its own place.
        Destination unit { QStringLiteral("HG 3.04"), QStringLiteral("HG"), QStringLiteral("r-1"), {},
            QStringLiteral("HG 3.04"), QStringLiteral("HG"), QStringLiteral("HG.3"), 8.5, 47.3 };
        QTest::newRow("room") << NavSelection::unit(
            detailRoom(QStringLiteral("HG 3.04"), QStringLiteral("Lab"), NavLonLat { 8.5, 47.3 }),
            QStringLiteral("HG.3"), QStringLiteral("HG"))
                              << std::optional<FriendLocation>() << std::optional(unit);
        // With neither code nor name the title falls back to "Room". It is still a destination:
        // the id and level are kept, and the missing point just leaves the coordinates empty.
        Destination bare { QStringLiteral("Room"), {}, QStringLiteral("r-1"), {}, {}, {},
            QStringLiteral("X.1"), {}, {} };
        QTest::newRow("room without code, name or point")
            << NavSelection::unit(detailRoom({}, {}, {}), QStringLiteral("X.1"), {})
            << std::optional<FriendLocation>() << std::optional(bare);
        // A name without a code changes the title alone; the code's place stays empty, so a name
        // is not passed off as a code.
        Destination named = bare;
        named.title = QStringLiteral("Library");
        QTest::newRow("room titled by its name")
            << NavSelection::unit(detailRoom({}, QStringLiteral("Library"), {}), QStringLiteral("X.1"), {})
            << std::optional<FriendLocation>() << std::optional(named);

        // A hit of type "room" puts its id in the room place, and its title doubles as the room
        // code. The trailing 3.0 has no counterpart in the expected destination.
        SearchHitDTO roomHit { QStringLiteral("room"), QStringLiteral("h-7"), QStringLiteral("CAB G 11"),
            QStringLiteral("Lecture hall"), QStringLiteral("CAB"), QStringLiteral("CAB.G"), 8.54, 47.37,
            3.0 };
        QTest::newRow("room hit") << NavSelection::place(roomHit) << std::optional<FriendLocation>()
                                  << std::optional(Destination { QStringLiteral("CAB G 11"),
                                         QStringLiteral("Lecture hall"), QStringLiteral("h-7"), {},
                                         QStringLiteral("CAB G 11"), QStringLiteral("CAB"),
                                         QStringLiteral("CAB.G"), 8.54, 47.37 });
        // Only the latitude is known here. Coordinates count as a pair, so 47.37 is dropped too
        // instead of standing beside an empty longitude. The id goes to the non-room place because
        // the type is not "room".
        SearchHitDTO buildingHit { QStringLiteral("building"), QStringLiteral("building:HG"),
            QStringLiteral("Main building"), {}, {}, {}, {}, 47.37, {} };
        QTest::newRow("building hit without longitude")
            << NavSelection::place(buildingHit) << std::optional<FriendLocation>()
            << std::optional(Destination { QStringLiteral("Main building"), {}, {},
                   QStringLiteral("building:HG"), {}, {}, {}, {}, {} });

        // A canteen's building serves as its second text as well, and its level "B" is handed on
        // as it stands, without being joined to the building.
        CanteenDTO canteen;
        canteen.id = QStringLiteral("c-1");
        canteen.name = QStringLiteral("Polymensa");
        canteen.building = QStringLiteral("MM");
        canteen.level = QStringLiteral("B");
        canteen.lon = 8.55;
        canteen.lat = 47.38;
        QTest::newRow("canteen") << NavSelection::canteen(canteen) << std::optional<FriendLocation>()
                                 << std::optional(Destination { QStringLiteral("Polymensa"),
                                        QStringLiteral("MM"), {}, QStringLiteral("c-1"), {},
                                        QStringLiteral("MM"), QStringLiteral("B"), 8.55, 47.38 });

        // The selection is made from the user id alone, so building, level, room and coordinates
        // all have to come from the fix passed beside it. The room id set here lands in the room
        // place.
        FriendLocation shared = fix(QStringLiteral("u-bo"), 10, QStringLiteral("HG"), QStringLiteral("HG.E"));
        shared.roomId = QStringLiteral("r-9");
        QTest::newRow("friend with a position")
            << NavSelection::friendUser(QStringLiteral("u-bo")) << std::optional(shared)
            << std::optional(Destination { QStringLiteral("Bo"), QStringLiteral("HG"), QStringLiteral("r-9"),
                   {}, {}, QStringLiteral("HG"), QStringLiteral("HG.E"), 8.5, 47.3 });
        // Without a fix there is nowhere to lead to, so no destination comes back although the
        // name "Bo" is passed in.
        QTest::newRow("friend without a position")
            << NavSelection::friendUser(QStringLiteral("u-bo")) << std::optional<FriendLocation>()
            << std::optional<Destination>();
    }
    void destinationPerKind()
    {
        QFETCH(NavSelection, selection);
        QFETCH(std::optional<FriendLocation>, friendFix);
        QFETCH(std::optional<Destination>, expected);
        // "Bo" is passed for rooms, hits and canteens as well; their rows show that the name
        // affects the friend kind alone.
        QCOMPARE(detailDestination(selection, friendFix, QStringLiteral("Bo")), expected);
    }

    // An empty name gives the title "Friend". The fix has neither building nor level, so
    // coordinates are enough to make a destination.
    void friendWithoutANameIsFriend()
    {
        const auto destination = detailDestination(NavSelection::friendUser(QStringLiteral("u-x")),
            fix(QStringLiteral("u-x"), 0, {}, {}), QString());
        // QVERIFY leaves the function when it fails, so the dereference below is not reached with
        // an empty optional.
        QVERIFY(destination);
        QCOMPARE(destination->title, QStringLiteral("Friend"));
    }

    // A point is expected only when longitude and latitude are both present and real numbers;
    // otherwise the result is empty, not a half-filled point.
    void lookAroundPoint_data()
    {
        QTest::addColumn<NavSelection>("selection");
        QTest::addColumn<std::optional<FriendLocation>>("friendFix");
        QTest::addColumn<std::optional<NavLonLat>>("point");
        QTest::newRow("room point") << NavSelection::unit(
            detailRoom(QStringLiteral("A"), {}, NavLonLat { 8.5, 47.3 }), QStringLiteral("L"), {})
                                    << std::optional<FriendLocation>()
                                    << std::optional(NavLonLat { 8.5, 47.3 });
        QTest::newRow("room without geometry")
            << NavSelection::unit(detailRoom(QStringLiteral("A"), {}, {}), QStringLiteral("L"), {})
            << std::optional<FriendLocation>() << std::optional<NavLonLat>();
        SearchHitDTO hit;
        hit.lon = 8.6;
        QTest::newRow("hit with one coordinate")
            << NavSelection::place(hit) << std::optional<FriendLocation>() << std::optional<NavLonLat>();
        // The longitude is set but is not a number, so a check for presence alone would let it
        // through.
        CanteenDTO canteen;
        canteen.lon = qQNaN();
        canteen.lat = 47.0;
        QTest::newRow("canteen with NaN") << NavSelection::canteen(canteen) << std::optional<FriendLocation>()
                                          << std::optional<NavLonLat>();
        // The fix is 5000 s old and still gives a point. friendsHere() drops a friend at 901 s, so
        // the two rules must not share an age limit.
        QTest::newRow("friend's position") << NavSelection::friendUser(QStringLiteral("u"))
                                           << std::optional(fix(QStringLiteral("u"), 5000, {}, {}))
                                           << std::optional(NavLonLat { 8.5, 47.3 });
        QTest::newRow("friend not sharing") << NavSelection::friendUser(QStringLiteral("u"))
                                            << std::optional<FriendLocation>() << std::optional<NavLonLat>();
    }
    void lookAroundPoint()
    {
        QFETCH(NavSelection, selection);
        QFETCH(std::optional<FriendLocation>, friendFix);
        QFETCH(std::optional<NavLonLat>, point);
        QCOMPARE(detailLookAroundPoint(selection, friendFix), point);
    }

    // A level matches when it equals, ignoring case, either the whole level id or the part after
    // its last dot. A missing level id, or a missing or empty level, counts as a match, so a
    // friend on an unknown floor is kept.
    void levelMatch_data()
    {
        QTest::addColumn<std::optional<QString>>("levelId");
        QTest::addColumn<std::optional<QString>>("level");
        QTest::addColumn<bool>("matches");
        using S = std::optional<QString>;
        QTest::newRow("last part, other case") << S("XY.E") << S("e") << true;
        QTest::newRow("whole id") << S("E") << S("e") << true;
        // The last part of "XY.12" is "12", which is not "2". A plain ends-with test would accept
        // it and put the friend on the wrong floor.
        QTest::newRow("floor 2 is not floor 12") << S("XY.12") << S("2") << false;
        QTest::newRow("floor 2") << S("XY.2") << S("2") << true;
        QTest::newRow("dotted level equal ignoring case") << S("xy.e") << S("XY.E") << true;
        // Neither "AB.XY.E" nor its last part "E" equals "XY.E", so a dotted level has to match
        // the whole id.
        QTest::newRow("dotted level is no suffix test") << S("AB.XY.E") << S("XY.E") << false;
        QTest::newRow("no level id") << S() << S("2") << true;
        QTest::newRow("no level") << S("XY.12") << S() << true;
        QTest::newRow("empty level") << S("XY.12") << S("") << true;
    }
    void levelMatch()
    {
        QFETCH(std::optional<QString>, levelId);
        QFETCH(std::optional<QString>, level);
        QFETCH(bool, matches);
        QCOMPARE(friendLevelMatches(levelId, level), matches);
    }

    // The freshest come first: the 10 s fixes stand before the 900 s ones, and equal ages come out
    // in the order of the friends list. An age of 900 s is still accepted and 901 s is not, which
    // keeps ana and gu and drops bo.
    void friendsHereFilterAndOrder_data()
    {
        QTest::addColumn<std::optional<QString>>("building");
        QTest::addColumn<std::optional<QString>>("level");
        QTest::addColumn<QStringList>("expected");
        // ana 900 s, bo 901 s, cy 10 s on floor 12, di 10 s no level, ed 300 s ahead, fa 10 s
        // in another building, gu 900 s.
        QTest::newRow("building, case ignored")
            << std::optional(QStringLiteral("hg")) << std::optional<QString>()
            << QStringList { "cy", "di", "ana", "gu" };
        // di has no level and stays, as in the levelMatch rows; cy's "HG.12" ends in "12", not
        // "2", and goes.
        QTest::newRow("floor 2 leaves out floor 12")
            << std::optional(QStringLiteral("HG")) << std::optional(QStringLiteral("2"))
            << QStringList { "di", "ana", "gu" };
        // No building gives an empty list, not the friends of all buildings.
        QTest::newRow("no building") << std::optional<QString>() << std::optional<QString>()
                                     << QStringList {};
        // An optional holding an empty string is treated like an absent one, so has_value() alone
        // does not settle it.
        QTest::newRow("empty building")
            << std::optional(QString()) << std::optional<QString>() << QStringList {};
    }
    void friendsHereFilterAndOrder()
    {
        QFETCH(std::optional<QString>, building);
        QFETCH(std::optional<QString>, level);
        QFETCH(QStringList, expected);
        // hu has no entry in fixes below: a friend without a known position, who must be left out
        // of each result.
        const QList<UserDTO> friends { user("ana"), user("bo"), user("cy"), user("di"), user("ed"),
            user("fa"), user("gu"), user("hu") };
        QHash<QString, FriendLocation> fixes;
        fixes.insert("ana", fix("ana", 900, QStringLiteral("HG"), QStringLiteral("HG.2")));
        fixes.insert("bo", fix("bo", 901, QStringLiteral("HG"), QStringLiteral("HG.2")));
        fixes.insert("cy", fix("cy", 10, QStringLiteral("HG"), QStringLiteral("HG.12")));
        fixes.insert("di", fix("di", 10, QStringLiteral("Hg"), {}));
        // A timestamp 300 s ahead of kNow does not pass as fresh, although relativeAgeText()
        // writes "just now" for one 100 s ahead.
        fixes.insert("ed", fix("ed", -300, QStringLiteral("HG"), QStringLiteral("HG.2")));
        // fa's floor is "2" as well, so only the building keeps this friend out of the floor 2
        // row.
        fixes.insert("fa", fix("fa", 10, QStringLiteral("CAB"), QStringLiteral("CAB.2")));
        fixes.insert("gu", fix("gu", 900, QStringLiteral("HG"), QStringLiteral("HG.2")));
        QStringList ids;
        for (const FriendHere &here : friendsHere(building, level, friends, fixes, kNow))
            ids.append(here.user.id);
        QCOMPARE(ids, expected);
    }

    void placeLine_data()
    {
        QTest::addColumn<std::optional<QString>>("building");
        QTest::addColumn<std::optional<QString>>("levelId");
        QTest::addColumn<QString>("line");
        using S = std::optional<QString>;
        // The name lookup ignores case, so "hg" becomes "Main building"; "HG.E" is cut to "E" and
        // written as "Floor E". Qt Test reads the plain literal as UTF-8, which the middle dot
        // relies on.
        QTest::newRow("known building and floor") << S("hg") << S("HG.E") << "Main building · Floor E";
        QTest::newRow("unknown building as shared") << S("ZZ") << S() << "ZZ";
        QTest::newRow("floor only") << S() << S("HG.3") << "Floor 3";
        QTest::newRow("neither") << S() << S() << "On campus";
    }
    void placeLine()
    {
        QFETCH(std::optional<QString>, building);
        QFETCH(std::optional<QString>, levelId);
        QFETCH(QString, line);
        FriendLocation f = fix("u", 0, building, levelId);
        // friendPlaceLine() gets its names through two callbacks, so the test needs no venue data.
        // An empty result means an unknown building, and the line then shows the code as shared.
        const auto name = [](const QString &code) -> std::optional<QString> {
            if (code.compare(QStringLiteral("HG"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("Main building");
            return std::nullopt;
        };
        // Index -1 takes the last dotted part, "HG.3" to "3". The word "Floor" is added by
        // friendPlaceLine(), not here.
        const auto level = [](const QString &id) { return id.section(QLatin1Char('.'), -1); };
        QCOMPARE(friendPlaceLine(f, name, level), line);
    }

    // Units are cut down, not rounded: 3599 s is 59.98 minutes and reads 59, and 3600 s is the
    // first age written in hours. Anything under a minute or in the future reads "just now".
    void relativeAge_data()
    {
        QTest::addColumn<double>("ageS");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << 59.0 << "just now";
        QTest::newRow("ahead of now") << -100.0 << "just now";
        QTest::newRow("5 min") << 300.0 << "5 min ago";
        QTest::newRow("59 min 59 s") << 3599.0 << "59 min ago";
        QTest::newRow("an hour") << 3600.0 << "1 h ago";
        QTest::newRow("two days") << 2 * 86400.0 + 5 << "2 d ago";
    }
    void relativeAge()
    {
        QFETCH(double, ageS);
        QFETCH(QString, text);
        QCOMPARE(relativeAgeText(kNow.addMSecs(qint64(-ageS * 1000)), kNow), text);
    }

    // Accepted are a full date and time with seconds and a zone, and no fraction. The rows check
    // only whether the text is read, not which instant it gives.
    void strictDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::newRow("Z") << "2026-12-13T14:05:00Z" << true;
        QTest::newRow("offset") << "2026-12-13T14:05:00+01:00" << true;
        // Refused here, while freeUntilText() below accepts a fraction, so that function cannot
        // rely on this strict reader alone.
        QTest::newRow("fraction") << "2026-12-13T14:05:00.5Z" << false;
        QTest::newRow("no zone") << "2026-12-13T14:05:00" << false;
        QTest::newRow("no seconds") << "2026-12-13T14:05Z" << false;
        // The shape is right but the date does not exist, so matching a pattern would not be
        // enough.
        QTest::newRow("month 13") << "2026-13-13T14:05:00Z" << false;
        QTest::newRow("garbage") << "yesterday" << false;
    }
    void strictDateTime()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QCOMPARE(strictInternetDateTime(text).has_value(), read);
    }

    void freeUntil_data()
    {
        QTest::addColumn<std::optional<QString>>("freeUntil");
        QTest::addColumn<std::optional<QString>>("text");
        using S = std::optional<QString>;
        // Campus time is Zurich's: UTC+1 in December, whatever the device's zone.
        QTest::newRow("UTC instant") << S("2026-12-13T13:30:00Z") << S("Free until 14:30");
        // 16:00 at +02:00 is 14:00 UTC and so 15:00 on campus. The fraction is dropped, and the
        // 24-hour form holds although init() sets a US locale.
        QTest::newRow("fraction and offset") << S("2026-12-13T16:00:00.250+02:00") << S("Free until 15:00");
        // A text without a zone is taken as campus time already, so 18:00 stays 18:00 and no hour
        // is added.
        QTest::newRow("campus local form") << S("2026-12-13 18:00:00") << S("Free until 18:00");
        QTest::newRow("unreadable") << S("soon") << S();
        QTest::newRow("absent") << S() << S();
    }
    void freeUntil()
    {
        QFETCH(std::optional<QString>, freeUntil);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(freeUntilText(freeUntil), text);
    }

    void bandPill_data()
    {
        QTest::addColumn<std::optional<QString>>("band");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        using S = std::optional<QString>;
        QTest::newRow("empty") << S("empty") << "Empty"
                               << "green";
        QTest::newRow("quiet") << S("quiet") << "Quiet"
                               << "green";
        QTest::newRow("busy") << S("busy") << "Busy"
                              << "amber";
        QTest::newRow("full") << S("full") << "Full"
                              << "red";
        // Bands are compared with case. A band that is not known word for word gets the same
        // neutral pill as no record at all, not a guess.
        QTest::newRow("capitalised") << S("Busy") << "Occupancy unknown"
                                     << "neutral";
        QTest::newRow("no record") << S() << "Occupancy unknown"
                                   << "neutral";
    }
    void bandPill()
    {
        QFETCH(std::optional<QString>, band);
        QFETCH(QString, text);
        QFETCH(QString, kind);
        const DetailPill pill = occupancyBandPill(band);
        QCOMPARE(pill.text, text);
        QCOMPARE(pill.kind, kind);
    }

    void areaAndSeats_data()
    {
        QTest::addColumn<std::optional<double>>("area");
        QTest::addColumn<std::optional<QString>>("text");
        using S = std::optional<QString>;
        // The area is cut to whole square metres: 48.9 gives 48, where rounding would give 49.
        QTest::newRow("truncated") << std::optional(48.9) << S("48 m²");
        QTest::newRow("zero") << std::optional(0.0) << S("0 m²");
        QTest::newRow("grouped") << std::optional(1250.0) << S("1,250 m²");
        QTest::newRow("NaN") << std::optional(qQNaN()) << S();
        QTest::newRow("infinite") << std::optional(std::numeric_limits<double>::infinity()) << S();
        QTest::newRow("negative") << std::optional(-3.0) << S();
        // This value is finite, so a finiteness check lets it pass, yet it fits no integer type
        // and converting it would be undefined. It needs a range limit before the conversion.
        QTest::newRow("beyond any room") << std::optional(1e300) << S();
        QTest::newRow("absent") << std::optional<double>() << S();
    }
    void areaAndSeats()
    {
        QFETCH(std::optional<double>, area);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(areaText(area), text);
        // The seat checks do not use the row and simply repeat with each one. Zero is a known
        // count and gets a text, unlike a negative one, which gives none.
        QCOMPARE(seatsText(qint64(12)), std::optional(QStringLiteral("12 seats")));
        // One is the only count here written in the singular; zero takes the plural.
        QCOMPARE(seatsText(qint64(1)), std::optional(QStringLiteral("1 seat")));
        QCOMPARE(seatsText(qint64(0)), std::optional(QStringLiteral("0 seats")));
        QCOMPARE(seatsText(qint64(1500)), std::optional(QStringLiteral("1,500 seats")));
        QCOMPARE(seatsText(qint64(-1)), std::optional<QString>());
    }
};

// Starts a QCoreApplication without a GUI, so the rules tested here must not need windows or
// fonts. The moc include below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestNavDetailRules)
#include "tst_navdetailrules.moc"
