// SPDX-License-Identifier: MIT
// Who of a group is around and where, who is at the agreed canteen, and the crew's verdict.
#include "socials/rules/grouppresence.h"

#include <QtTest>

using namespace qvn;

namespace {

// Checks who of a group counts as present, how the places and names are put into words, who is
// near a canteen and what the past lunches say about a crew. Table rows describe positions as
// short strings; fix() turns each into a FriendLocation, and inputs() gathers them with the
// members, the user lookup, the time and the campus box for compute() and namesNear(). Ages are
// counted back from this fixed moment, so the results do not depend on the clock.
const QDateTime kPresenceNow(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);
// The numbers are longitude, latitude, then longitude, latitude. The canteen's point below is the
// middle of the box, so a position there is on campus unless a row moves it.
const CampusBox kPresenceCampus { 8.50, 47.37, 8.52, 47.38 };
constexpr double kCanteenLon = 8.51;
constexpr double kCanteenLat = 47.375;

// Neither "me" nor "stranger" is known here. "You" therefore cannot come from the lookup, and a
// stranger has no name to show.
std::optional<UserDTO> presenceUser(const QString &id)
{
    // The names are picked for their edge cases: a surname that is left out ("Ann"), spaces that
    // are trimmed ("Ben"), and a small z and an É that show the sort order.
    static const QHash<QString, QString> names {
        { QStringLiteral("ann"), QStringLiteral("Ann Smith") },
        { QStringLiteral("ben"), QStringLiteral("  Ben ") },
        { QStringLiteral("cy"), QStringLiteral("Cy") },
        { QStringLiteral("eve"), QStringLiteral("\u00C9ve") },
        { QStringLiteral("zed"), QStringLiteral("zed") },
    };
    if (!names.contains(id))
        return std::nullopt;
    UserDTO user;
    user.id = id;
    user.username = id;
    user.displayName = names.value(id);
    return user;
}

/// Degrees of latitude for `metres` north, on the haversine's sphere.
double north(double metres)
{
    // Metres divided by the earth's radius give an angle in radians, and 180 / π turns it into
    // degrees: 79 m is about 0.00071°.
    return metres / 6'371'000.0 * 180 / M_PI;
}

/// "id:ageSeconds[:building[:away|:Nm]]": a fix `ageSeconds` old, in `building` (empty: none),
/// inside the campus box at the canteen's point, or away from campus, or N metres north of it.
FriendLocation fix(const QString &spec)
{
    // Empty parts are kept, so "ann:10::79m" splits into four and the distance stays at index 3.
    const QStringList parts = spec.split(u':');
    FriendLocation location;
    location.userId = parts.at(0);
    location.timestamp = kPresenceNow.addSecs(-parts.at(1).toLongLong());
    location.lon = kCanteenLon;
    location.lat = kCanteenLat;
    // An empty part leaves the building unset instead of setting it to an empty string.
    if (parts.size() > 2 && !parts.at(2).isEmpty())
        location.building = parts.at(2);
    // value() gives an empty string when there is no fourth part, where at() would assert.
    const QString where = parts.value(3);
    // Latitude 46.0 is more than a degree south of the box, so it is off campus by a wide margin.
    if (where == u"away")
        location.lat = 46.0;
    else if (where.endsWith(u'm'))
        location.lat += north(where.chopped(1).toDouble());
    return location;
}

GroupPresence::Inputs inputs(const QStringList &members, const QStringList &fixes)
{
    GroupPresence::Inputs in;
    in.memberIds = members;
    for (const QString &spec : fixes) {
        const FriendLocation location = fix(spec);
        // The table is keyed by user id, so a second position for the same user would replace the
        // first.
        in.positions.insert(location.userId, location);
    }
    in.myId = QStringLiteral("me");
    in.lookup = presenceUser;
    in.now = kPresenceNow;
    in.box = kPresenceCampus;
    return in;
}

FoodLunchDTO presenceLunch(const QString &canteen, bool decided = true)
{
    // The variable hides the function of the same name until the end of the body.
    FoodLunchDTO presenceLunch;
    // A fresh id for each lunch keeps two lunches at the same canteen from looking like one.
    presenceLunch.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    FoodLunchDTO::Result result;
    result.canteenId = QStringLiteral("c-") + canteen;
    // An undecided lunch still has a result with a canteen id; only the name is left unset, and
    // that is what keeps it out of the verdict.
    if (decided)
        result.canteenName = canteen;
    presenceLunch.result = result;
    return presenceLunch;
}

} // namespace

class TestGroupPresence : public QObject
{
    Q_OBJECT
private slots:
    void compute_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("fixes");
        QTest::addColumn<int>("here"); // -1: no presence
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("summary"); // empty: none

        // The repeated id counts once, which leaves one member, too few for a presence. The total
        // of 0 is not compared, because the test returns first.
        QTest::newRow("one distinct member")
            << QStringList { "ann", "ann" } << QStringList { "ann:0:A" } << -1 << 0 << "";
        // 1200 s is past the 900 s limit for all three. That still gives a presence, with 0 of 3
        // and no summary, unlike the row above.
        QTest::newRow("nobody for 20 min")
            << QStringList { "ann", "ben", "cy" } << QStringList { "ann:1200:A", "ben:1200:", "cy:1200:B" }
            << 0 << 3 << "";
        QTest::newRow("900 s counts")
            << QStringList { "ann", "ben" } << QStringList { "ann:900:A" } << 1 << 2 << "Ann in A";
        QTest::newRow("901 s does not")
            << QStringList { "ann", "ben" } << QStringList { "ann:901:A" } << 0 << 2 << "";
        QTest::newRow("own position is You")
            << QStringList { "me", "ann" } << QStringList { "me:10:" } << 1 << 2 << "You on campus";
        // The stranger raises the count to 1, but without a name there is no place to list and so
        // no summary.
        QTest::newRow("unknown member counted, not named")
            << QStringList { "ann", "stranger" } << QStringList { "stranger:10:A" } << 1 << 2 << "";
        QTest::newRow("two in A before one without building")
            << QStringList { "cy", "ben", "ann" } << QStringList { "ann:10:A", "ben:10:A", "cy:10:" } << 3
            << 3 << "Ann and Ben in A, Cy on campus";
        // With one person in each place, buildings go by name and the place without a building
        // comes last, whatever the order of the members.
        QTest::newRow("places A, B, none")
            << QStringList { "ann", "ben", "cy" } << QStringList { "ann:10:B", "ben:10:A", "cy:10:" } << 3
            << 3 << "Ben in A, Ann in B, Cy on campus";
        // z is U+007A and É is U+00C9, so zed comes before Éve. Alphabetical sorting by language
        // would swap them.
        QTest::newRow("names by code point, You first")
            << QStringList { "eve", "zed", "ann", "me" }
            << QStringList { "eve:1:A", "zed:1:A", "ann:1:A", "me:1:A" } << 4 << 4
            << "You, Ann, zed and \u00C9ve in A";
        // Away from campus is not "here", whoever sends it, the own phone included.
        QTest::newRow("member away") << QStringList { "ann", "ben" }
                                     << QStringList { "ann:10::away", "ben:10:" } << 1 << 2
                                     << "Ben on campus";
        QTest::newRow("own position away")
            << QStringList { "me", "ann" } << QStringList { "me:10::away" } << 0 << 2 << "";
        // A known building is enough to be here, even when the coordinates lie outside the box.
        QTest::newRow("a building counts off the map")
            << QStringList { "me", "ann" } << QStringList { "ann:10:HG:away" } << 1 << 2 << "Ann in HG";
    }
    void compute()
    {
        QFETCH(QStringList, members);
        QFETCH(QStringList, fixes);
        QFETCH(int, here);
        QFETCH(int, total);
        QFETCH(QString, summary);
        const std::optional<GroupPresence> presence = GroupPresence::compute(inputs(members, fixes));
        QCOMPARE(presence.has_value(), here >= 0);
        // Without a presence there is nothing to read, so the checks below must not run.
        if (!presence)
            return;
        QCOMPARE(presence->here, here);
        QCOMPARE(presence->total, total);
        QCOMPARE(presence->summary().value_or(QString()), summary);
        // Places and summary go together: one is empty exactly when the other is.
        QCOMPARE(presence->places.isEmpty(), summary.isEmpty());
    }

    // Comparing UTF-16 units would put U+1F600 first, because its leading half 0xD83D is below
    // 0xFFFD. The order has to go by whole code points.
    void codePointOrder()
    {
        QVERIFY(GroupPresence::codePointLess(QStringLiteral("B"), QStringLiteral("a")));
        QVERIFY(GroupPresence::codePointLess(QStringLiteral("Ann"), QStringLiteral("Anna")));
        // Above U+FFFF (two UTF-16 units) sorts after the last single unit.
        QVERIFY(GroupPresence::codePointLess(QStringLiteral("\uFFFD"), QStringLiteral("\U0001F600")));
        QVERIFY(!GroupPresence::codePointLess(QStringLiteral("\U0001F600"), QStringLiteral("\uFFFD")));
    }

    void ownPositionReplacesAFriendEntry()
    {
        QHash<QString, FriendLocation> friends { { QStringLiteral("me"), fix(QStringLiteral("me:5000:X")) } };
        // The position arrives under another id, "x", to show that the entry takes the id passed
        // as an argument.
        FriendLocation own = fix(QStringLiteral("x:0:A"));
        own.roomId = QStringLiteral("r1");
        own.poseId = QStringLiteral("wave");
        const auto table = GroupPresence::withOwnPosition(friends, QStringLiteral("me"), own);
        // The old entry in X is replaced, not kept beside the new one.
        QCOMPARE(table.size(), 1);
        QCOMPARE(table.value(QStringLiteral("me")).building, QStringLiteral("A"));
        QCOMPARE(table.value(QStringLiteral("me")).userId, QStringLiteral("me"));
        // Room and pose do not come along. An absent key would pass this check too, so the
        // building check above is what proves that the entry exists.
        QVERIFY(!table.value(QStringLiteral("me")).roomId && !table.value(QStringLiteral("me")).poseId);
    }

    void namesNear_data()
    {
        QTest::addColumn<QString>("canteenBuilding"); // empty: none
        QTest::addColumn<bool>("canteenPoint");
        QTest::addColumn<QStringList>("fixes");
        QTest::addColumn<QStringList>("names");

        // Buildings are compared without regard to case; otherwise the two would count as
        // different and Ann would drop out.
        QTest::newRow("k5 and K5") << "k5" << true << QStringList { "ann:10:K5" } << QStringList { "Ann" };
        // When both sides have a building, the building alone decides, and 5 m does not make up
        // for a different one.
        QTest::newRow("5 m away in another building")
            << "A" << true << QStringList { "ann:10:B:5m" } << QStringList {};
        // This row and the next enclose the distance limit: 79 m is near and 81 m is not.
        QTest::newRow("79 m without building")
            << "" << true << QStringList { "ann:10::79m" } << QStringList { "Ann" };
        QTest::newRow("81 m without building")
            << "" << true << QStringList { "ann:10::81m" } << QStringList {};
        // One side without a building is enough to fall back to distance.
        QTest::newRow("position without building, by distance")
            << "A" << true << QStringList { "ann:10::20m" } << QStringList { "Ann" };
        QTest::newRow("canteen without building nor point")
            << "" << false << QStringList { "ann:10:" } << QStringList {};
        QTest::newRow("stale") << "A" << true << QStringList { "ann:901:A" } << QStringList {};
        // No campus test: the canteen decides, wherever the box is.
        QTest::newRow("You first, then by code point")
            << "A" << true << QStringList { "ben:1:A", "me:1:a", "ann:1:A", "stranger:1:A" }
            << QStringList { "You", "Ann", "Ben" };
    }
    void namesNear()
    {
        QFETCH(QString, canteenBuilding);
        QFETCH(bool, canteenPoint);
        QFETCH(QStringList, fixes);
        QFETCH(QStringList, names);
        CanteenDTO canteen;
        if (!canteenBuilding.isEmpty())
            canteen.building = canteenBuilding;
        if (canteenPoint) {
            canteen.lon = kCanteenLon;
            canteen.lat = kCanteenLat;
        }
        GroupPresence::Inputs in = inputs({ "ben", "me", "ann", "stranger" }, fixes);
        // The box is cleared to show that the answer does not need it.
        in.box.reset();
        QCOMPARE(GroupPresence::namesNear(canteen, in), names);
        QVERIFY(GroupPresence::namesNear(std::nullopt, in).isEmpty());
    }

    void joinedNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("joined");
        QTest::newRow("none") << QStringList {} << "";
        QTest::newRow("one") << QStringList { "Ann" } << "Ann";
        QTest::newRow("two") << QStringList { "Ann", "Ben" } << "Ann and Ben";
        QTest::newRow("three") << QStringList { "You", "Ann", "Ben" } << "You, Ann and Ben";
    }
    void joinedNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, joined);
        QCOMPARE(GroupPresence::joinedNames(names), joined);
    }

    void lunchVerdict_data()
    {
        QTest::addColumn<QStringList>("canteens"); // a trailing "?" marks an undecided lunch
        QTest::addColumn<QString>("verdict"); // empty: none
        // Four lunches are too few for a verdict, even when all four agree.
        QTest::newRow("four") << QStringList { "X", "X", "X", "X" } << "";
        QTest::newRow("X X X Y Z") << QStringList { "X", "Y", "X", "Z", "X" }
                                   << "This crew lands on X 3 times out of 5.";
        // X and Y have two each, which is not enough for a favourite, so the text counts the
        // different canteens instead.
        QTest::newRow("X X Y Y Z") << QStringList { "X", "Y", "X", "Z", "Y" }
                                   << "No favourite yet: 3 different canteens in the last 5 lunches.";
        // Both have three of six. Y appears first, yet X is named, so the tie goes by name and not
        // by order.
        QTest::newRow("3 X and 3 Y") << QStringList { "Y", "X", "Y", "X", "Y", "X" }
                                     << "This crew lands on X 3 times out of 6.";
        // Six lunches, but only four are decided, so the count stays below five.
        QTest::newRow("undecided not counted") << QStringList { "X", "X", "X", "Y?", "Z?", "Y" } << "";
        // Filling the text with chained arg() calls would replace the %1 inside the name with the
        // next value. The name has to come through unchanged.
        QTest::newRow("a name with a percent sign") << QStringList { "%1 bar", "%1 bar", "%1 bar", "%1 bar",
            "Z" } << "This crew lands on %1 bar 4 times out of 5.";
    }
    void lunchVerdict()
    {
        QFETCH(QStringList, canteens);
        QFETCH(QString, verdict);
        QList<FoodLunchDTO> lunches;
        for (const QString &canteen : canteens)
            lunches.append(
                canteen.endsWith(u'?') ? presenceLunch(canteen.chopped(1), false) : presenceLunch(canteen));
        QCOMPARE(GroupPresence::lunchVerdict(lunches).value_or(QString()), verdict);
    }
};

// A core application is enough, since the class works on plain values and needs no window.
QTEST_GUILESS_MAIN(TestGroupPresence)
#include "tst_grouppresence.moc"
