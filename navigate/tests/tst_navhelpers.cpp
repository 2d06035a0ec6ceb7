// SPDX-License-Identifier: MIT
// The navigation model's pure rules: distance and duration texts, the browse camera's bearing
// steps, the locate symbol, the own-position dot, the room shapes with their blend maths, and
// the search field's trims, merge and subtitle, and how a route is drawn (emphasis, footprints,
// floor changes, route end, framing).
#include "map/mappalette.h"
#include "map/unitlabel.h"
#include "navigate/browsefollow.h"
#include "navigate/mapme.h"
#include "navigate/navrouting.h"
#include "navigate/navsearchhits.h"
#include "navigate/navselection.h"
#include "navigate/navtexts.h"
#include "navigate/routedrawing.h"
#include "navigate/unitshapes.h"
#include "ui/themecolor.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <numbers>

using namespace qvn;

namespace {

// Name and code are both derived from the id but differ from it, so a test can tell which of the
// three a rule looked up. The area stays unset unless given, which is not the same as an area of
// 0.
NavFeature room(const QString &id, const QString &typeKey, std::optional<double> area = std::nullopt)
{
    NavFeature f;
    f.id = id;
    f.typeKey = typeKey;
    f.name = QStringLiteral("Name ") + id;
    f.code = QStringLiteral("Code ") + id;
    f.areaM2 = area;
    // One polygon with one ring, a triangle whose last point repeats the first to close it.
    // unitShape() gives nothing for a room without polygons, so each room made here needs one.
    f.polygons = { { { { 8.0, 47.0 }, { 8.001, 47.0 }, { 8.001, 47.001 }, { 8.0, 47.0 } } } };
    return f;
}

// Only id, type and title are filled. Subtitle, building and level stay unset, which the "nothing"
// row of searchSubtitle relies on.
SearchHitDTO hit(const QString &id, const QString &type)
{
    SearchHitDTO h;
    h.id = id;
    h.type = type;
    h.title = QStringLiteral("Title ") + id;
    return h;
}

// Coordinates are raw number lists, longitude first, so a test can pass points that are too short
// or not finite. An empty level leaves levelId unset instead of setting it to an empty string, as
// an outdoor leg needs.
RouteLegDTO leg(const QString &kind, const QList<QList<double>> &coords, const QString &level = QString())
{
    RouteLegDTO l;
    l.kind = kind;
    l.coords = coords;
    if (!level.isEmpty())
        l.levelId = level;
    return l;
}

} // namespace

// The tables hold finished literals because Qt Test fills them before init() has set the locale.
// Enum values travel through them as int and are cast on the way in or out. In the route tests an
// empty string in a table stands for an absent value and is turned into an empty optional before
// the call.
class TestNavHelpers : public QObject
{
    Q_OBJECT

private slots:
    // Numbers are written in the default locale's form: English unless a case says otherwise.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Runs after a failed comparison too, so a test that sets its own locale, such as the German
    // one, need not restore it itself.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Metres are rounded to the nearest five with halves going up: 2.49 / 5 = 0.498 gives 0, 2.5 /
    // 5 = 0.5 gives 5, and 13 / 5 = 2.6 gives 15.
    void distance_data()
    {
        QTest::addColumn<std::optional<double>>("metres");
        QTest::addColumn<QString>("text");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("none") << std::optional<double>() << QString();
        QTest::newRow("0") << std::optional(0.0) << QStringLiteral("0 m");
        QTest::newRow("2.49") << std::optional(2.49) << QStringLiteral("0 m");
        QTest::newRow("2.5 half up") << std::optional(2.5) << QStringLiteral("5 m");
        QTest::newRow("7.4") << std::optional(7.4) << QStringLiteral("5 m");
        QTest::newRow("7.5") << std::optional(7.5) << QStringLiteral("10 m");
        QTest::newRow("12") << std::optional(12.0) << QStringLiteral("10 m");
        QTest::newRow("13") << std::optional(13.0) << QStringLiteral("15 m");
        // Rounded first, the unit chosen after: what rounds to 1000 m is a kilometre.
        QTest::newRow("997.4") << std::optional(997.4) << QStringLiteral("995 m");
        // 997.5 / 5 = 199.5 rounds to 200, so 1000 m, and the text changes to kilometres. 997.4 /
        // 5 = 199.48 stays at 199 and reads 995 m. Choosing the unit before rounding would give
        // "1000 m" here.
        QTest::newRow("997.5") << std::optional(997.5) << QStringLiteral("1.0 km");
        QTest::newRow("999") << std::optional(999.0) << QStringLiteral("1.0 km");
        QTest::newRow("999.6") << std::optional(999.6) << QStringLiteral("1.0 km");
        QTest::newRow("1000") << std::optional(1000.0) << QStringLiteral("1.0 km");
        // 1049 would be 1050 to the nearest five and then read 1.1 km like the next row. The
        // expected 1.0 km means that the five-metre value only picks the unit and must not be used
        // for the kilometres.
        QTest::newRow("1049") << std::optional(1049.0) << QStringLiteral("1.0 km");
        QTest::newRow("1050") << std::optional(1050.0) << QStringLiteral("1.1 km");
        QTest::newRow("12345") << std::optional(12345.0) << QStringLiteral("12.3 km");
        // A finite negative distance is raised to 0 and still gets a text, unlike the values that
        // are not finite below.
        QTest::newRow("negative counts as 0") << std::optional(-40.0) << QStringLiteral("0 m");
        QTest::newRow("NaN") << std::optional(std::nan("")) << QString();
        QTest::newRow("+inf") << std::optional(inf) << QString();
        // Minus infinity gives no text, so the check for finite values has to come before
        // negatives are raised to 0.
        QTest::newRow("-inf") << std::optional(-inf) << QString();
        QTest::newRow("1e9") << std::optional(1e9) << QString();
        QTest::newRow("1e300") << std::optional(1e300) << QString();
        // The limit applies to the metres, not to the text: this value is below 1e9 and passes,
        // although 999,999.999 km is then written as a full million. 1e9 itself gives nothing.
        QTest::newRow("just under 1e9") << std::optional(999999999.0) << QStringLiteral("1,000,000.0 km");
    }
    void distance()
    {
        QFETCH(std::optional<double>, metres);
        QFETCH(QString, text);
        QCOMPARE(formatDistance(metres), text);
    }

    // In another locale the numbers take its form; the words stay.
    void distanceAndDurationInGerman()
    {
        // Replaces the English locale that init() has just set; the formatters are expected to
        // read the default locale at each call, not to keep an earlier one.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(formatDistance(999.6), QStringLiteral("1,0 km"));
        QCOMPARE(formatDistance(12345.0), QStringLiteral("12,3 km"));
        // 1e8 m is 100,000 km. German swaps the two signs, a dot for the groups and a comma for
        // the decimal.
        QCOMPARE(formatDistance(1e8), QStringLiteral("100.000,0 km"));
        QCOMPARE(formatDuration(7500), QStringLiteral("2 h 5 min"));
    }

    // Seconds are rounded to the nearest minute with halves going up, then raised to at least one
    // minute: 89 s is 1.48 and gives 1, 90 s is 1.5 and gives 2, and 0 s or a negative time still
    // reads "1 min".
    void duration_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << QStringLiteral("1 min");
        QTest::newRow("29") << 29.0 << QStringLiteral("1 min");
        QTest::newRow("30") << 30.0 << QStringLiteral("1 min");
        QTest::newRow("89") << 89.0 << QStringLiteral("1 min");
        QTest::newRow("90") << 90.0 << QStringLiteral("2 min");
        QTest::newRow("59 min") << 3540.0 << QStringLiteral("59 min");
        // 3570 s is 59.5 minutes and rounds to 60. Minutes have to be rounded before they are
        // split into hours, or this would read "60 min".
        QTest::newRow("3570 rounds to an hour") << 3570.0 << QStringLiteral("1 h 0 min");
        QTest::newRow("61 min") << 3660.0 << QStringLiteral("1 h 1 min");
        QTest::newRow("125 min") << 7500.0 << QStringLiteral("2 h 5 min");
        QTest::newRow("7200") << 7200.0 << QStringLiteral("2 h 0 min");
        QTest::newRow("negative") << -100.0 << QStringLiteral("1 min");
        QTest::newRow("NaN") << std::nan("") << QString();
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << QString();
        // The same upper limit as for distances: 1e9 gives an empty text, as do NaN and infinity.
        QTest::newRow("1e9") << 1e9 << QString();
    }
    void duration()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatDuration(seconds), text);
    }

    // The camera keeps its bearing until the heading is more than 6 degrees away, then takes the
    // heading as it is. The difference is measured the short way round, so 350 to 5 is a turn of
    // 15 and 5 to 358 a turn of 7.
    void followBearing_data()
    {
        QTest::addColumn<double>("followBearing");
        QTest::addColumn<double>("heading");
        QTest::addColumn<bool>("recenter");
        QTest::addColumn<double>("bearing");
        QTest::addColumn<bool>("newRecenterId");
        QTest::newRow("wobble of 5 keeps 10") << 10.0 << 15.0 << false << 10.0 << false;
        QTest::newRow("6 exactly keeps 10") << 10.0 << 16.0 << false << 10.0 << false;
        QTest::newRow("7 turns to 17") << 10.0 << 17.0 << false << 17.0 << false;
        QTest::newRow("350 to 5 across north") << 350.0 << 5.0 << false << 5.0 << false;
        QTest::newRow("5 to 358 across north is 7") << 5.0 << 358.0 << false << 358.0 << false;
        // Two degrees would normally be ignored as wobble. Recentring skips that threshold and
        // also takes the new id.
        QTest::newRow("recenter takes any bearing") << 10.0 << 12.0 << true << 12.0 << true;
    }
    void followBearing()
    {
        QFETCH(double, followBearing);
        QFETCH(double, heading);
        QFETCH(bool, recenter);
        QFETCH(double, bearing);
        QFETCH(bool, newRecenterId);
        // The caller supplies the new id, so next() stays free of randomness and the test can tell
        // which of the two came back.
        const QUuid old = QUuid::createUuid();
        const QUuid fresh = QUuid::createUuid();
        // Zoom 19 and the inset 0.3 differ on purpose from what a fresh start would give, so the
        // checks below can see what is carried over and what is replaced.
        const NavFollow current { followBearing, 19, 0.3, old, {} };
        const NavFollow next = browsefollow::next(current, heading, 16, recenter, fresh);
        QCOMPARE(next.bearing, bearing);
        QCOMPARE(next.recenterId, newRecenterId ? fresh : old);
        // The old inset of 0.3 must not survive: browsing expects 0 whether or not the camera is
        // recentred.
        QCOMPARE(next.topInsetFraction, 0.0);
        QCOMPARE(next.zoom, recenter ? 18.2 : 19.0); // recentring at model zoom 16 gives 18.2
    }

    // Starting zoom is the model's zoom but at least 18.2: 16 is raised, 19 is left alone.
    void followZoom_data()
    {
        QTest::addColumn<double>("modelZoom");
        QTest::addColumn<double>("zoom");
        QTest::newRow("16 gives 18.2") << 16.0 << 18.2;
        QTest::newRow("19 gives 19") << 19.0 << 19.0;
    }
    void followZoom()
    {
        QFETCH(double, modelZoom);
        QFETCH(double, zoom);
        const QUuid fresh = QUuid::createUuid();
        // Without a current follow state there is no old bearing to hold on to, so the heading is
        // taken as it is and the new id is used even though recenter is false.
        const NavFollow started = browsefollow::next(std::nullopt, 30, modelZoom, false, fresh);
        QCOMPARE(started.zoom, zoom);
        QCOMPARE(started.bearing, 30.0);
        QCOMPARE(started.recenterId, fresh);
    }

    /// Indoors the browse camera keeps a box the building's size around the user in view, so
    /// the floor plan fills the free area wherever in it the user stands.
    void fillAroundTheUser()
    {
        // The ring spans 0.002 degrees of longitude by 0.001 of latitude, so the box should reach
        // half of that, 0.001 and 0.0005, to each side of the user.
        const NavRing ring { { 8.0, 47.0 }, { 8.002, 47.0 }, { 8.002, 47.001 }, { 8.0, 47.001 } };
        // The user stands off centre on purpose. The box runs from 8.0005 to 8.0025 and so past
        // the building's east edge at 8.002, which shows that it is centred on the user and not on
        // the building.
        const NavLonLat user { 8.0015, 47.0002 };
        const QList<NavLonLat> box = browsefollow::fillAround(user, { NavPolygon { ring } });
        QCOMPARE(box.size(), 4);
        // Corners are expected in the order south-west, south-east, north-east, north-west, so 0
        // and 2 are opposite. The small tolerance allows for the last digits of the floating-point
        // sums.
        QVERIFY(std::abs(box[0].lon - (user.lon - 0.001)) < 1e-12
            && std::abs(box[2].lon - (user.lon + 0.001)) < 1e-12);
        QVERIFY(std::abs(box[0].lat - (user.lat - 0.0005)) < 1e-12
            && std::abs(box[2].lat - (user.lat + 0.0005)) < 1e-12);
        // All four corners, so a turned map still sees the whole box.
        QCOMPARE(box[1], (NavLonLat { box[2].lon, box[0].lat }));
        QCOMPARE(box[3], (NavLonLat { box[0].lon, box[2].lat }));
        // With no outline there is no size to take, and with a position that is not a number there
        // is no centre. Both give an empty list, so a caller has to handle having no box.
        QVERIFY(browsefollow::fillAround(user, {}).isEmpty());
        QVERIFY(browsefollow::fillAround({ NAN, 47 }, { NavPolygon { ring } }).isEmpty());
    }

    // The result is the signed short way from the second bearing to the first, above -180 and up
    // to +180. 5 - 350 = -345 becomes 15, and 350 - 5 = 345 becomes -15.
    void difference_data()
    {
        QTest::addColumn<double>("bearing");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("diff");
        QTest::newRow("5 from 350") << 5.0 << 350.0 << 15.0;
        QTest::newRow("350 from 5") << 350.0 << 5.0 << -15.0;
        QTest::newRow("half turn is +180") << 180.0 << 0.0 << 180.0;
        // 0 - 180 is -180, the same turn as +180. One sign is fixed for both so that a half turn
        // has a single answer.
        QTest::newRow("minus half turn is +180") << 0.0 << 180.0 << 180.0;
        // Inputs may lie outside one circle: 725 is two full turns and 5 degrees, and the full
        // turns are removed.
        QTest::newRow("725 from 0") << 725.0 << 0.0 << 5.0;
    }
    void difference()
    {
        QFETCH(double, bearing);
        QFETCH(double, from);
        QFETCH(double, diff);
        QCOMPARE(browsefollow::difference(bearing, from), diff);
    }

    // State 1 is following with north up, state 2 following with the heading up, and 0 everything
    // else. State 2 has an icon of its own; in the other rows the filled icon shows that a
    // position is known.
    void locateIcon_data()
    {
        QTest::addColumn<bool>("guidance");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<bool>("headingUp");
        QTest::addColumn<bool>("position");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("icon");
        QTest::newRow("nothing") << false << false << false << false << false << 0 << "location";
        QTest::newRow("position only") << false << false << false << false << true << 0 << "location.fill";
        QTest::newRow("north up") << false << true << true << false << true << 1 << "location.fill";
        QTest::newRow("heading up") << false << true << true << true << true << 2
                                    << "location.north.line.fill";
        // The heading-up flag may stay set after the follow is released. It must not count then,
        // so the state drops to 0.
        QTest::newRow("live, follow released")
            << false << true << false << true << true << 0 << "location.fill";
        // All the follow flags are set, yet guidance forces state 0, so the browse rule does not
        // compete with it for the camera.
        QTest::newRow("guidance owns the camera") << true << true << true << true << false << 0 << "location";
    }
    void locateIcon()
    {
        QFETCH(bool, guidance);
        QFETCH(bool, live);
        QFETCH(bool, follow);
        QFETCH(bool, headingUp);
        QFETCH(bool, position);
        QFETCH(int, state);
        QFETCH(QString, icon);
        const int s = browsefollow::followState(guidance, live, follow, headingUp);
        QCOMPARE(s, state);
        // The computed state goes straight into the icon rule, so a row covers both functions in
        // the order in which they depend on each other.
        QCOMPARE(browsefollow::locateIcon(s, position), icon);
    }

    // The heading is snapped to even degrees: 1.0 / 2 = 0.5 rounds to 1 and gives 2, and 3.0 / 2 =
    // 1.5 gives 4. 359.2 snaps to 360, which has to be written as 0.
    void mapMe_data()
    {
        QTest::addColumn<std::optional<double>>("needle");
        QTest::addColumn<std::optional<double>>("heading");
        QTest::newRow("359.2 gives 0") << std::optional(359.2) << std::optional(0.0);
        QTest::newRow("1.0 gives 2") << std::optional(1.0) << std::optional(2.0);
        QTest::newRow("3.0 gives 4") << std::optional(3.0) << std::optional(4.0);
        // Rounding comes before wrapping: -3 / 2 = -1.5 rounds away from zero to -2, which is -4
        // and wraps to 356. Wrapping first would give 357 and then 358.
        QTest::newRow("-3 gives 356") << std::optional(-3.0) << std::optional(356.0);
        QTest::newRow("none") << std::optional<double>() << std::optional<double>();
        // A needle that is not a number costs only the heading; the test still expects the dot
        // itself.
        QTest::newRow("NaN") << std::optional(std::nan("")) << std::optional<double>();
    }
    void mapMe()
    {
        QFETCH(std::optional<double>, needle);
        QFETCH(std::optional<double>, heading);
        MyLocation here;
        here.lon = 8.5;
        here.lat = 47.3;
        here.levelId = QStringLiteral("QHV.HG.1");
        here.accuracyM = 4;
        here.source = MyLocation::Source::Ble;
        here.timestamp = 1.8e9;
        // The third argument is the current time. It equals the timestamp here, so the age is 0
        // and plays no part in this test.
        const auto me = mapMeFor(here, needle, 1.8e9);
        QVERIFY(me);
        QCOMPARE(me->heading, heading);
        // fixTime has a different zero point from the location's timestamp, 978307200 s later:
        // 1800000000 becomes 821692800. The two must not be compared without that shift.
        QCOMPARE(me->fixTime, 1.8e9 - 978307200);
        QCOMPARE(me->levelId, here.levelId);
        QCOMPARE(me->accuracyM, 4.0);
        // A heading alone makes no dot; without a location nothing is returned.
        QVERIFY(!mapMeFor(std::nullopt, needle, 1.8e9));
    }

    // Beacon and fused positions turn stale after more than 30 s, so 30 is still fresh and 31 is
    // not. A satellite position of 300 s is not stale, so the limit depends on the source.
    void mapMeStale_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("stale");
        QTest::newRow("satellite 5 min old") << int(MyLocation::Source::Gps) << 300.0 << false;
        QTest::newRow("beacon 30 s old") << int(MyLocation::Source::Ble) << 30.0 << false;
        QTest::newRow("beacon 31 s old") << int(MyLocation::Source::Ble) << 31.0 << true;
        QTest::newRow("fused 31 s old") << int(MyLocation::Source::Fused) << 31.0 << true;
    }
    void mapMeStale()
    {
        QFETCH(int, source);
        QFETCH(double, age);
        QFETCH(bool, stale);
        MyLocation here;
        // The table carries the source as int, so it is cast back to the enum here.
        here.source = MyLocation::Source(source);
        here.timestamp = 1000;
        QCOMPARE(mapMeFor(here, std::nullopt, 1000 + age)->stale, stale);
    }

    void composite()
    {
        // a·top + (1 − a)·bottom, opaque: half white over black is mid grey.
        const QColor mid = compositeOver(QColor::fromRgbF(1, 1, 1, 0.5F), QColor(0, 0, 0));
        QCOMPARE(mid.alphaF(), 1.0F);
        // QColor keeps its channels as 16-bit integers, so 0.5 is stored as 32768 / 65535, about
        // 0.500008. An exact comparison would fail.
        QVERIFY(std::abs(mid.redF() - 0.5F) < 1e-4F);
        // Uneven weights show which colour gets which share: red on top keeps its 0.25 and blue
        // below gets the remaining 0.75. The half-and-half case above cannot tell a swap.
        const QColor quarter = compositeOver(QColor::fromRgbF(1, 0, 0, 0.25F), QColor::fromRgbF(0, 0, 1, 1));
        QVERIFY(std::abs(quarter.redF() - 0.25F) < 1e-4F);
        QVERIFY(std::abs(quarter.blueF() - 0.75F) < 1e-4F);
    }

    // An empty band means no occupancy entry at all. "food mode" is represented only by studyMode
    // being false, since the tint depends on that flag and not on whether a record exists.
    void unitShapeLook_data()
    {
        QTest::addColumn<QString>("typeKey");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("parchment");
        QTest::addColumn<bool>("study");
        QTest::addColumn<bool>("onRoute");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("band");
        QTest::newRow("plain light") << "office" << false << false << false << false << false << "";
        QTest::newRow("plain dark") << "office" << true << false << false << false << false << "";
        QTest::newRow("parchment ink") << "office" << false << true << false << false << false << "";
        QTest::newRow("study, full") << "office" << false << false << true << false << false << "full";
        QTest::newRow("food mode, full not tinted")
            << "office" << false << false << false << false << false << "full";
        QTest::newRow("study, unknown band")
            << "office" << false << false << true << false << false << "crowded";
        QTest::newRow("on the route") << "office" << false << false << false << true << false << "";
        // Dark, study tint, route and selection all apply at once, which checks that the selection
        // replaces the others instead of being blended with them.
        QTest::newRow("selected wins over route")
            << "office" << true << false << true << true << true << "full";
        QTest::newRow("corridor") << "corridor" << false << false << false << false << false << "";
    }
    void unitShapeLook()
    {
        QFETCH(QString, typeKey);
        QFETCH(bool, dark);
        QFETCH(bool, parchment);
        QFETCH(bool, study);
        QFETCH(bool, onRoute);
        QFETCH(bool, selected);
        QFETCH(QString, band);
        const NavFeature f = room(QStringLiteral("r1"), typeKey);
        QHash<QString, OccupancyDTO> occupancy;
        if (!band.isEmpty()) {
            OccupancyDTO entry; // keyed by the room's code: the id has no entry
            // Matches the code that room() builds for "r1". Changing either text alone would leave
            // the room without a tint and fail the "study, full" row.
            entry.roomId = QStringLiteral("Code r1");
            entry.band = band;
            occupancy.insert(entry.roomId, entry);
        }
        UnitShapeLook look;
        look.dark = dark;
        look.parchment = parchment;
        look.studyMode = study;
        // The look is given the address of the local map, so the map has to outlive the
        // unitShape() call.
        look.occupancy = &occupancy;
        if (onRoute)
            look.routeUnitIds = { QStringLiteral("r1") };
        if (selected)
            look.selectedUnitId = QStringLiteral("r1");
        const auto shape = unitShape(f, look);
        QVERIFY(shape);

        // The expected colours, worked out step by step from the palette.
        QColor fill = MapPalette::unitFill(typeKey, dark, parchment);
        QColor stroke = parchment ? MapPalette::ink(dark)
                                  : (dark ? QColor(0x32, 0x34, 0x38) : QColor(0xC9, 0xCD, 0xD1));
        // An optional: a band without a colour, such as "crowded", adds nothing and leaves the
        // plain fill.
        const auto tint = MapPalette::occupancyColor(band);
        if (study && tint)
            fill = compositeOver(*tint, fill);
        const QColor accent = ThemeColor::resolve(ThemeColor::Token::accent, dark, parchment);
        if (onRoute) {
            // The route lays the accent at a quarter of its strength over the fill, so a study
            // tint still shows through, while the outline takes the full accent.
            QColor veil = accent;
            veil.setAlphaF(0.25F);
            fill = compositeOver(veil, fill);
            stroke = accent;
        }
        if (selected) {
            // Set, not blended: the selected fill hides the base, the tint and the veil alike.
            fill = ThemeColor::resolve(ThemeColor::Token::accentTint, dark, parchment);
            stroke = accent;
        }
        // rgba() reduces both colours to 8 bits a channel, so tiny differences in QColor's finer
        // storage do not count.
        QCOMPARE(shape->fill.rgba(), fill.rgba());
        QCOMPARE(shape->stroke.rgba(), stroke.rgba());
        // Corridors carry no label; other rooms get whatever unitLabel() makes of them.
        QCOMPARE(
            shape->label, typeKey == QLatin1String("corridor") ? std::optional<QString>() : unitLabel(f));
        QCOMPARE(shape->selected, selected);
        QVERIFY(!shape->ghost);
        // The tint really changes something where it applies.
        if (study && tint && !selected && !onRoute)
            QVERIFY(shape->fill.rgba() != MapPalette::unitFill(typeKey, dark, parchment).rgba());
    }

    // Two reasons for having no shape: a point of interest is not drawn as a room even when it has
    // polygons, and a room without polygons has nothing to draw.
    void unitShapeNone()
    {
        NavFeature poi = room(QStringLiteral("p"), QStringLiteral("office"));
        poi.kind = NavFeature::Kind::poi;
        QVERIFY(!unitShape(poi, {}));
        NavFeature empty = room(QStringLiteral("e"), QStringLiteral("office"));
        empty.polygons.clear();
        QVERIFY(!unitShape(empty, {}));
    }

    // Rooms of at least 4 m² are kept, so 3.5 goes and 4.0 stays, and a room of unknown area stays
    // too. The corridor goes in spite of its 100 m², and the point of interest goes although it
    // has polygons.
    void faded()
    {
        NavFeature poi = room(QStringLiteral("p"), QStringLiteral("office"));
        poi.kind = NavFeature::Kind::poi;
        const QList<NavFeature> floor = { room(QStringLiteral("big"), QStringLiteral("lecture"), 900.0),
            room(QStringLiteral("tiny"), QStringLiteral("storage"), 3.5),
            room(QStringLiteral("four"), QStringLiteral("storage"), 4.0),
            room(QStringLiteral("unknown-area"), QStringLiteral("office")),
            room(QStringLiteral("corr"), QStringLiteral("corridor"), 100.0), poi };
        const QList<NavUnitShape> shapes = fadedShapes(floor, true, false);
        QStringList ids;
        for (const NavUnitShape &s : shapes) {
            ids << s.id;
            QVERIFY(s.ghost);
            QVERIFY(!s.label);
            // Every faded room gets the same blends, 0.1 for the fill and 0.28 for the outline,
            // whatever its type, so a lecture room and a store look alike.
            QCOMPARE(s.fill.rgba(), MapPalette::buildingBlend(true, 0.1, false).rgba());
            QCOMPARE(s.stroke.rgba(), MapPalette::buildingBlend(true, 0.28, false).rgba());
        }
        // The order of the floor is kept, and the "faded-" prefix sets these ids apart from the
        // rooms' own.
        QCOMPARE(ids, (QStringList { "faded-big", "faded-four", "faded-unknown-area" }));
    }

    // Two place selections stay equal when only the hit's coordinates change, so a hit that comes
    // back with a new position is still the same selection.
    void selectionIdentity()
    {
        SearchHitDTO a;
        a.id = QStringLiteral("x");
        a.title = QStringLiteral("A");
        SearchHitDTO moved = a;
        moved.lon = 9.0;
        QVERIFY(NavSelection::place(a) == NavSelection::place(moved));
        QCOMPARE(NavSelection::friendUser(QStringLiteral("42")).id(), QStringLiteral("friend-42"));
        // Both carry the raw id "x", yet they differ in kind, so comparing raw ids would not be
        // enough.
        QVERIFY(!(NavSelection::place(a) == NavSelection::friendUser(QStringLiteral("x"))));
        QCOMPARE(navModeFromName(QStringLiteral("study")), std::optional(NavMode::study));
        // Mode names are matched with case, and an unknown name gives an empty optional instead of
        // a default mode.
        QCOMPARE(navModeFromName(QStringLiteral("Study")), std::optional<NavMode>());
    }

    // ---- search field ----------------------------------------------------------------------

    void searchTrims_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spaces");
        QTest::addColumn<QString>("all");
        QTest::addColumn<int>("length");
        QTest::newRow("spaces and tabs") << " \thg\t "
                                         << "hg"
                                         << "hg" << 6;
        QTest::newRow("line breaks stay for the debounce") << "\n"
                                                           << "\n"
                                                           << "" << 1;
        QTest::newRow("inner space kept") << " H G "
                                          << "H G"
                                          << "H G" << 5;
        // A letter and a combining accent, two code units in the QString. size() would give 2.
        QTest::newRow("combining accent is one character")
            << QStringLiteral("e\u0301") << QStringLiteral("e\u0301") << QStringLiteral("e\u0301") << 1;
        // Two regional indicators, each stored as a surrogate pair, make four code units that are
        // shown as one flag.
        QTest::newRow("flag is one character")
            << QStringLiteral("\U0001F1E8\U0001F1ED") << QStringLiteral("\U0001F1E8\U0001F1ED")
            << QStringLiteral("\U0001F1E8\U0001F1ED") << 1;
        QTest::newRow("empty") << ""
                               << ""
                               << "" << 0;
    }
    void searchTrims()
    {
        QFETCH(QString, text);
        QFETCH(QString, spaces);
        QFETCH(QString, all);
        QFETCH(int, length);
        QCOMPARE(navsearchhits::trimSpaces(text), spaces);
        QCOMPARE(navsearchhits::trimSpacesAndLineBreaks(text), all);
        QCOMPARE(navsearchhits::perceivedLength(text), length);
    }

    // Local hits come first and whole, then up to ten of the server's people, groups, courses and
    // lecturers whose id is not among the local ones. If that leaves nothing at all, the server's
    // list is returned as it is.
    void searchMerge_data()
    {
        QTest::addColumn<QList<SearchHitDTO>>("local");
        QTest::addColumn<QList<SearchHitDTO>>("server");
        QTest::addColumn<QStringList>("ids");
        QList<SearchHitDTO> twelve;
        // Two more than the limit, all of a kept type. The expected list has eleven ids, the local
        // "r1" and "s0" to "s9", so the limit counts the server's hits alone.
        for (int i = 0; i < 12; ++i)
            twelve << hit(QStringLiteral("s%1").arg(i), QStringLiteral("course"));
        QStringList firstTen { "r1" };
        for (int i = 0; i < 10; ++i)
            firstTen << QStringLiteral("s%1").arg(i);
        // The server's own order is kept: the lecturer stands before the course because it arrived
        // first, so kinds are filtered and not sorted into groups.
        QTest::newRow("local, then people, groups, courses, lecturers; other types dropped")
            << QList { hit("r1", "room") }
            << QList { hit("p", "person"), hit("r2", "room"), hit("g", "group"), hit("b", "building"),
                   hit("l", "lecturer"), hit("c", "course"), hit("x", "unknown") }
            << QStringList { "r1", "p", "g", "l", "c" };
        // The ids decide even when the types differ: the person "u1" is dropped because a local
        // room has that id.
        QTest::newRow("a server hit with a local id is dropped")
            << QList { hit("u1", "room") } << QList { hit("u1", "person"), hit("u2", "person") }
            << QStringList { "u1", "u2" };
        QTest::newRow("twelve kept: the first ten") << QList { hit("r1", "room") } << twelve << firstTen;
        // Only local ids are remembered for the comparison, so the same server id may appear
        // twice.
        QTest::newRow("repeats among the server's hits stay")
            << QList<SearchHitDTO> {} << QList { hit("p", "person"), hit("p", "person") }
            << QStringList { "p", "p" };
        // Rooms and buildings would be filtered out, but with no local hits either the result
        // would be empty, so they are let through.
        QTest::newRow("nothing kept: the server's rooms unfiltered")
            << QList<SearchHitDTO> {} << QList { hit("r2", "room"), hit("b", "building") }
            << QStringList { "r2", "b" };
        // An empty id is compared like any other, so one local hit without an id shuts out each
        // server hit without one.
        QTest::newRow("no ids: an empty local id drops empty server ids")
            << QList { hit("", "room") } << QList { hit("", "person"), hit("p", "person") }
            << QStringList { "", "p" };
        QTest::newRow("both empty") << QList<SearchHitDTO> {} << QList<SearchHitDTO> {} << QStringList {};
    }
    void searchMerge()
    {
        QFETCH(QList<SearchHitDTO>, local);
        QFETCH(QList<SearchHitDTO>, server);
        QFETCH(QStringList, ids);
        QStringList got;
        for (const SearchHitDTO &h : navsearchhits::merge(local, server))
            got << h.id;
        QCOMPARE(got, ids);
    }

    // None of these types is a kept one, so with no local hits the whole list comes back and the
    // limit of ten does not apply.
    void searchMergeTenThousand()
    {
        QList<SearchHitDTO> server;
        for (int i = 0; i < 10000; ++i)
            server << hit(QString(), i % 2 ? QStringLiteral("room") : QStringLiteral("mystery"));
        QCOMPARE(navsearchhits::merge({}, server).size(), 10000); // nothing kept: all, uncapped
        // A single local hit is enough to switch off that fallback: only the local hit is left.
        QCOMPARE(navsearchhits::merge({ hit("r", "room") }, server).size(), 1);
    }

    // A subtitle that is not empty is used alone. Otherwise building and floor are joined with a
    // middle dot, and a missing part is left out together with its separator.
    void searchSubtitle_data()
    {
        QTest::addColumn<SearchHitDTO>("hit");
        QTest::addColumn<QString>("text");
        SearchHitDTO h = hit("r", "room");
        // Set but empty, which has to fall through to building and floor just like an absent
        // subtitle.
        h.subtitle = QString();
        h.building = QStringLiteral("XB");
        h.levelId = QStringLiteral("QHV.XB.E");
        QTest::newRow("empty subtitle: building and floor") << h << QStringLiteral("XB · Floor E");
        SearchHitDTO withSubtitle = h;
        withSubtitle.subtitle = QStringLiteral("Seminar room");
        QTest::newRow("a subtitle alone") << withSubtitle << QStringLiteral("Seminar room");
        QTest::newRow("nothing") << hit("r", "room") << QString();
        SearchHitDTO emptyBuilding = hit("r", "room");
        // Here presence is what counts: an empty building is still joined, so the text begins with
        // the separator. The subtitle is judged differently, by whether it is empty.
        emptyBuilding.building = QString();
        emptyBuilding.levelId = QStringLiteral("QHV.XB.E");
        QTest::newRow("an empty building still counts") << emptyBuilding << QStringLiteral(" · Floor E");
        SearchHitDTO levelOnly = hit("r", "room");
        levelOnly.levelId = QStringLiteral("QHV.XB.E");
        QTest::newRow("floor only") << levelOnly << QStringLiteral("Floor E");
    }
    void searchSubtitle()
    {
        // The fetched variable hides the hit() builder inside this function, so hits have to be
        // built in the _data slot.
        QFETCH(SearchHitDTO, hit);
        QFETCH(QString, text);
        // Plays the venue's part with the last dotted part, "QHV.XB.E" to "E"; the word "Floor" is
        // added by subtitle().
        const auto levelName = [](const QString &id) { return id.section(u'.', -1); };
        QCOMPARE(navsearchhits::subtitle(hit, levelName), text);
    }

    // ---- route drawing ---------------------------------------------------------------------

    void legEmphasis_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("outdoor");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("emphasis");
        const int full = int(routedrawing::Emphasis::full);
        const int dimmed = int(routedrawing::Emphasis::dimmed);
        const int hidden = int(routedrawing::Emphasis::hidden);
        QTest::newRow("the shown floor") << "walk"
                                         << "QHV.XB.F1" << false << "QHV.XB.F1" << full;
        QTest::newRow("another floor of the building in view")
            << "walk"
            << "QHV.XB.F2" << false << "QHV.XB.F1" << hidden;
        QTest::newRow("another building") << "walk"
                                          << "QHV.YB.F1" << false << "QHV.XB.F1" << dimmed;
        QTest::newRow("outdoors") << "outdoor"
                                  << "" << true << "QHV.XB.F1" << full;
        QTest::newRow("no floor shown") << "walk"
                                        << "QHV.XB.F2" << false << "" << full;
        // Stairs and lifts are hidden even where a walking leg would be drawn in full, so the kind
        // has to be tested before the floor.
        QTest::newRow("stairs on the shown floor") << "stairs"
                                                   << "QHV.XB.F1" << false << "QHV.XB.F1" << hidden;
        QTest::newRow("a lift with no floor shown") << "lift"
                                                    << "QHV.XB.F1" << false << "" << hidden;
    }
    void legEmphasis()
    {
        QFETCH(QString, kind);
        QFETCH(QString, level);
        QFETCH(bool, outdoor);
        QFETCH(QString, shown);
        QFETCH(int, emphasis);
        const auto optional = [](const QString &s) { return s.isEmpty() ? std::nullopt : std::optional(s); };
        // The middle part of the level id is its building, "QHV.XB.F1" to "XB". An outdoor leg has
        // no level and gets an empty building.
        const QString building = level.section(u'.', 1, 1);
        QCOMPARE(int(routedrawing::legEmphasis(
                     kind, optional(level), outdoor, optional(shown), building, QStringLiteral("XB"))),
            emphasis);
    }

    // A straight walk due east makes each print easy to check: the longitude gives the distance
    // walked and the latitude the step to the side. At 2.5 m apart 1200 m would hold 480 prints,
    // so the expected 451 come from a limit and not from the end of the line.
    void footprintsAlongTwelveHundredMetres()
    {
        const double lat = 47.0;
        const double lon0 = 7.4;
        // Metres in one degree of longitude at this latitude, about 75,920 at 47 degrees. It has
        // to agree with the conversion footprints() uses, or the 1e-6 m checks below fail.
        const double perDegree = 111320 * std::cos(lat * std::numbers::pi / 180);
        const RouteLegDTO line = leg("walk", { { lon0, lat }, { lon0 + 1200 / perDegree, lat } });
        // The null filter draws each leg, and 0 means that no part of the route has been walked
        // yet.
        const QList<routedrawing::Footprint> prints = routedrawing::footprints({ line }, nullptr, 0);
        QCOMPARE(prints.size(), 451);
        // Starting from 0 makes the first pass check that the first print stands 2.5 m from the
        // start and not on it.
        double previous = 0;
        for (int i = 0; i < prints.size(); ++i) {
            const routedrawing::Footprint &p = prints[i];
            const double along = (p.at.lon - lon0) * perDegree;
            QVERIFY2(std::abs(along - previous - 2.5) <= 1e-6,
                qPrintable(QString::number(along - previous, 'g', 12)));
            previous = along;
            // Latitude turned into metres. Each print stands 0.25 m beside the line, positive for
            // north, which is the left foot for someone walking east.
            const double aside = (p.at.lat - lat) * 111132; // left of an east-walker is north
            QVERIFY(std::abs(std::abs(aside) - 0.25) <= 1e-3);
            QCOMPARE(p.left, i % 2 == 0);
            QCOMPARE(aside > 0, p.left);
            QCOMPARE(p.number, i);
            // The id joins the leg's index and the print's number, so prints of different legs do
            // not share one.
            QCOMPARE(p.markerId(), QStringLiteral("foot-0-%1").arg(i));
            QVERIFY(std::abs(p.bearing - 90) < 1e-9);
        }
        // The last print is at 451 × 2.5 = 1127.5 m, short of the line's 1200 m.
        QVERIFY(std::abs(previous - 451 * 2.5) <= 1e-6);
        // Neighbours stand on opposite sides: about 2.55 m apart on the map.
        QVERIFY(std::abs(routedrawing::distanceM(prints[0].at, prints[1].at) - std::hypot(2.5, 0.5)) < 1e-3);

        // From 100 m on (guidance progress) the same prints, the same feet.
        const QList<routedrawing::Footprint> ahead = routedrawing::footprints({ line }, nullptr, 100);
        // Print 39 stands at 40 × 2.5 = 100 m, exactly the distance walked, so a print on the
        // border is still drawn.
        QCOMPARE(ahead.first().at, prints[39].at);
        // Print 39 is odd and so a right foot. Feet follow the position along the leg, while
        // numbers start again at 0; a foot taken from the new number would swap sides as guidance
        // moves on.
        QVERIFY(!ahead.first().left);
        // Compares the 451 - 39 = 412 prints that both lists must share.
        for (int i = 0; 39 + i < prints.size(); ++i) {
            QCOMPARE(ahead[i].at, prints[39 + i].at);
            QCOMPARE(ahead[i].left, prints[39 + i].left);
            QCOMPARE(ahead[i].number, i);
        }
    }

    void footprintsOverLegs()
    {
        const double lat = 47.0;
        const double perDegree = 111320 * std::cos(lat * std::numbers::pi / 180);
        // Turns metres along the route into a longitude and latitude pair, so the legs below can
        // be read as distances.
        const auto at = [&](double m) { return QList<double> { 7.4 + m / perDegree, lat }; };
        // A hidden leg counts its length only; the next leg starts afresh; a 0.01 m segment
        // places nothing but its position still switches the foot; unusable points are skipped.
        const QList<RouteLegDTO> legs {
            leg("walk", { at(0), at(7) }), // hidden
            leg("walk", { at(7), at(9.495), at(9.505), { 7.4 }, { qQNaN(), lat }, at(19.505) }),
            leg("stairs", { at(19.505) }), // one point: nothing
        };
        // Leg 0 is the hidden one. The filter receives the leg's index in the route, the same
        // index that appears in the marker ids.
        const auto drawn = [](int legIndex) { return legIndex != 0; };
        const QList<routedrawing::Footprint> prints = routedrawing::footprints(legs, drawn, 0);
        // 5, 7.5, 10 and 12.5 m into the second leg; 2.5 m falls in the short segment.
        QCOMPARE(prints.size(), 4);
        // The number is 0 although the position at 2.5 m was passed over: only prints that are
        // placed are counted.
        QCOMPARE(prints.first().markerId(), QStringLiteral("foot-1-0"));
        // The position at 2.5 m would have been a left foot. It lies between 2.495 and 2.505 m, in
        // the short segment, so the first print placed is the one at 5 m, a right foot.
        QVERIFY(!prints.first().left);
        // 7 m of the hidden leg and 5 m of this one put the first print at 12 m along the route.
        QVERIFY(std::abs((prints.first().at.lon - 7.4) * perDegree - 12) < 1e-6);
        // Progress counts from the route's start, the hidden leg's 7 m included.
        QCOMPARE(routedrawing::footprints(legs, drawn, 11.9).size(), 4);
        // The first print stands at 12 m, so 11.9 m walked keeps it and 12.1 m removes it alone.
        QCOMPARE(routedrawing::footprints(legs, drawn, 12.1).size(), 3);
        // Guidance ahead of every print: nothing.
        QVERIFY(routedrawing::footprints(legs, drawn, 1e6).isEmpty());
    }

    // The points lie about 7.6 m apart, some 380 km in all, which would hold over 150,000 prints.
    // The same 451 as above shows that the limit does not depend on the route's length or its
    // number of points.
    void footprintsCapped()
    {
        QList<QList<double>> many;
        for (int i = 0; i < 50000; ++i)
            many.append({ 7.4 + i * 1e-4, 47.0 });
        QCOMPARE(routedrawing::footprints({ leg("walk", many) }, nullptr, 0).size(), 451);
    }

    // On the shown floor both markers appear. In another building, or with no floor shown, only
    // the entry does. On another floor of the building in view, or without a level while a floor
    // is shown, neither does.
    void transitionShown_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("visible");
        QTest::newRow("entry on the shown floor") << "QHV.XB.F1" << true << "QHV.XB.F1" << true;
        QTest::newRow("exit on the shown floor") << "QHV.XB.F1" << false << "QHV.XB.F1" << true;
        QTest::newRow("another floor of the building in view") << "QHV.XB.F2" << true << "QHV.XB.F1" << false;
        QTest::newRow("entry in another building") << "QHV.YB.F1" << true << "QHV.XB.F1" << true;
        QTest::newRow("exit in another building") << "QHV.YB.F1" << false << "QHV.XB.F1" << false;
        QTest::newRow("no level while a floor is shown") << "" << true << "QHV.XB.F1" << false;
        QTest::newRow("entry, no floor shown") << "QHV.XB.F2" << true << "" << true;
        QTest::newRow("exit, no floor shown") << "QHV.XB.F2" << false << "" << false;
    }
    void transitionShown()
    {
        QFETCH(QString, level);
        QFETCH(bool, enter);
        QFETCH(QString, shown);
        QFETCH(bool, visible);
        const auto optional = [](const QString &s) { return s.isEmpty() ? std::nullopt : std::optional(s); };
        // The building comes from the level id's middle part, and "XB" is the building in view for
        // each row, so only YB levels count as elsewhere.
        QCOMPARE(routedrawing::transitionShown(optional(level), enter, optional(shown),
                     level.section(u'.', 1, 1), QStringLiteral("XB")),
            visible);
    }

    void routeEnd_data()
    {
        QTest::addColumn<QList<RouteLegDTO>>("legs");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("building");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<NavLonLat>("point");
        const NavLonLat start { 7.0, 47.0 };
        const QList<RouteLegDTO> toF2 { leg("walk", { { 7.1, 47.1 }, { 7.2, 47.2 } }, "QHV.XB.F2") };
        // Without legs the route ends where it starts, and that point is visible although a floor
        // is shown.
        QTest::newRow("no legs: at the start") << QList<RouteLegDTO> {} << "QHV.XB.F1"
                                               << "" << true << start;
        QTest::newRow("on the shown floor") << toF2 << "QHV.XB.F2"
                                            << "XB" << true << NavLonLat { 7.2, 47.2 };
        QTest::newRow("another floor of the building in view") << toF2 << "QHV.XB.F1"
                                                               << "XB" << false << NavLonLat { 7.2, 47.2 };
        // With no floor shown the end is hidden inside the building in view, unlike a walking leg,
        // which legEmphasis() draws in full then.
        QTest::newRow("no floor shown, building in view") << toF2 << ""
                                                          << "XB" << false << NavLonLat { 7.2, 47.2 };
        // The empty building becomes an empty optional. The end then cannot be placed inside the
        // building in view and stays visible, although its floor is not the shown one.
        QTest::newRow("a building the venue does not know") << toF2 << "QHV.XB.F1"
                                                            << "" << true << NavLonLat { 7.2, 47.2 };
        // The last point has only one number. The end falls back to the route's start, not to the
        // good point before it.
        QTest::newRow("last point unusable: at the start")
            << QList { leg("walk", { { 7.1, 47.1 }, { 7.2 } }) } << ""
            << "" << true << start;
    }
    void routeEnd()
    {
        QFETCH(QList<RouteLegDTO>, legs);
        QFETCH(QString, shown);
        QFETCH(QString, building);
        QFETCH(bool, visible);
        QFETCH(NavLonLat, point);
        const auto optional = [](const QString &s) { return s.isEmpty() ? std::nullopt : std::optional(s); };
        QCOMPARE(routedrawing::routeEndShown(legs, optional(shown), optional(building), QStringLiteral("XB")),
            visible);
        // This start has to stay equal to the one in the _data slot, which the fallback rows
        // expect back.
        QCOMPARE(routedrawing::routeEndPoint(legs, NavLonLat { 7.0, 47.0 }), point);
    }

    // Each level is reported once although walk and stairs share it, and the outdoor leg without a
    // level adds no empty entry.
    void routeLevels()
    {
        const QList<RouteLegDTO> legs { leg("walk", {}, "QHV.XB.F1"), leg("stairs", {}, "QHV.XB.F1"),
            leg("stairs", {}, "QHV.XB.F2"), leg("walk", {}, "QHV.XB.F2"), leg("outdoor", {}) };
        QCOMPARE(routedrawing::routeLevelIds(legs), (QSet<QString> { "QHV.XB.F1", "QHV.XB.F2" }));
        QVERIFY(routedrawing::routeLevelIds({}).isEmpty());
    }

    // Points that are too short, out of range or not finite are dropped, and the good ones keep
    // their order. Start and end are not added when the legs give usable points.
    void framePoints()
    {
        RouteDTO route;
        route.legs = { leg("walk", { { 7.43 }, { 500, 95 }, { qInf(), 47 }, { 7.4, 47.1 }, { 7.5, 47.2 } }) };
        const NavLonLat start { 7.0, 47.0 }, end { 7.9, 47.9 };
        QCOMPARE(
            NavRouting::framePoints(route, start, end), (QList<NavLonLat> { { 7.4, 47.1 }, { 7.5, 47.2 } }));
        // With no usable point left the frame falls back to start and end, so the camera still has
        // something to fit.
        route.legs = { leg("walk", { { 7.43 } }) };
        QCOMPARE(NavRouting::framePoints(route, start, end), (QList<NavLonLat> { start, end }));
    }
};

// No GUI application is started. QColor is a plain value type and works without one, so the
// palette checks do not need it.
QTEST_GUILESS_MAIN(TestNavHelpers)
#include "tst_navhelpers.moc"
