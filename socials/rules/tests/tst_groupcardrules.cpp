// SPDX-License-Identifier: MIT
// The socials list's groups and their cards: which groups show, the member line, the members on
// campus now, the last-lunch line and the spoken summary.
#include "socials/rules/groupcardrules.h"

#include <QtTest>

using namespace qvn;

namespace {

// Tests the socials list's group rules one by one, from the filter through member line, counts and
// last lunch to the spoken summary, then runs groupCards, which brings them together in a card.
// The helpers build groups, users and positions around one signed-in user, one fixed noon and one
// campus box, so ages and places are exact. Table slots ending in _data feed the slot of the same
// name.
const QString kMe = QStringLiteral("u-ada");
const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);
const CampusBox kCampus { 8.54, 47.37, 8.56, 47.38 };

// Ids and member records are separate because the rules weigh them differently; leaving `members`
// out gives a group known by ids alone.
GroupDTO cardGroup(
    const QString &id, const QString &name, const QStringList &memberIds, const QStringList &members = {})
{
    GroupDTO g;
    g.id = id;
    g.name = name;
    g.memberIds = memberIds;
    for (const QString &member : members) {
        UserDTO user;
        user.id = member;
        // Cuts the "u-" off the id: u-linus gets the username linus, which the card test expects
        // to read in the member line.
        user.username = member.mid(2);
        g.members.append(user);
    }
    return g;
}

UserDTO user(const QString &id, const QString &username, const std::optional<QString> &displayName)
{
    UserDTO u;
    u.id = id;
    u.username = username;
    u.displayName = displayName;
    return u;
}

/// A position `age` seconds old, on campus or at home.
FriendLocation cardFix(const QString &id, double age, bool onCampus = true)
{
    FriendLocation location;
    location.userId = id;
    // 8.545, 47.375 lies inside kCampus; 8.70, 47.50 is outside it in both directions.
    location.lon = onCampus ? 8.545 : 8.70;
    location.lat = onCampus ? 47.375 : 47.50;
    // A negative age gives a stamp after kNow: -60 means 12:01.
    location.timestamp = kNow.addMSecs(qint64(-age * 1000));
    return location;
}

QStringList ids(const QList<GroupDTO> &groups)
{
    QStringList out;
    for (const GroupDTO &g : groups)
        out.append(g.id);
    return out;
}

} // namespace

class TestGroupCardRules : public QObject
{
    Q_OBJECT
private slots:
    void visibleGroups_data()
    {
        QTest::addColumn<GroupDTO>("group");
        QTest::addColumn<QString>("meId");
        QTest::addColumn<bool>("shown");
        // Hidden only when both hold: the exact name and the user as the sole id. The next three
        // rows each break one of these conditions and are shown.
        QTest::newRow("just me, only the user") << cardGroup("g", "Just me", { kMe }) << kMe << false;
        QTest::newRow("other letter case") << cardGroup("g", "just me", { kMe }) << kMe << true;
        QTest::newRow("two members") << cardGroup("g", "Just me", { kMe, "u-grace" }) << kMe << true;
        QTest::newRow("another single member") << cardGroup("g", "Just me", { "u-grace" }) << kMe << true;
        // The sole-member test reads the ids; the user's own member record does not stand in for
        // them.
        QTest::newRow("only members, no ids") << cardGroup("g", "Just me", {}, { kMe }) << kMe << true;
        // With an empty user id, a group whose single id is empty still matches as the user alone.
        QTest::newRow("no profile") << cardGroup("g", "Just me", { QString() }) << QString() << false;
        // An id from the solo set hides the group before name or members matter: this one has two
        // members and another name.
        QTest::newRow("a solo id whatever its name")
            << cardGroup("solo-1", "Lunch crew", { kMe, "u-grace" }) << kMe << false;
    }
    void visibleGroups()
    {
        QFETCH(GroupDTO, group);
        QFETCH(QString, meId);
        QFETCH(bool, shown);
        // The qualifier reaches the function under test; the plain name would be this slot.
        const QList<GroupDTO> out = qvn::visibleGroups({ group }, { QStringLiteral("solo-1") }, meId);
        QCOMPARE(out.size(), shown ? 1 : 0);
    }

    void visibleGroupsKeepOrderAndTheFirstOfADoubledId()
    {
        // The id b comes twice with different names, so the test can tell which one survived. The
        // order b, a also shows that the result is not sorted.
        QList<GroupDTO> groups { cardGroup("b", "B", {}), cardGroup("a", "A", {}),
            cardGroup("b", "Other B", {}) };
        const QList<GroupDTO> out = qvn::visibleGroups(groups, {}, kMe);
        QCOMPARE(ids(out), QStringList({ "b", "a" }));
        QCOMPARE(out.first().name, QStringLiteral("B"));
    }

    void memberLine_data()
    {
        QTest::addColumn<QList<UserDTO>>("members");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("meId");
        QTest::addColumn<QString>("line");
        const UserDTO grace = user("u-grace", "grace", QStringLiteral("Grace Hopper"));
        const UserDTO linus = user("u-linus", "linus", std::nullopt);
        const UserDTO me = user(kMe, "ada", QStringLiteral("Ada"));
        const UserDTO blank = user("u-x", "", QStringLiteral(""));
        // The user reads as "You" despite having a display name, and linus, who has none, falls
        // back to the username.
        QTest::newRow("count 3, names")
            << QList<UserDTO> { me, grace, linus } << 3 << kMe << "3 members \u00B7 You, Grace Hopper, linus";
        QTest::newRow("singular") << QList<UserDTO> { grace } << 1 << kMe << "1 member \u00B7 Grace Hopper";
        QTest::newRow("nobody") << QList<UserDTO> {} << 0 << kMe << "0 members";
        // A member with neither name is counted but not listed, and with no one left to list the
        // dot goes too.
        QTest::newRow("empty names only") << QList<UserDTO> { blank } << 1 << kMe << "1 member";
        // Without a signed-in id the user's own record is treated like any other and goes by its
        // display name.
        QTest::newRow("no profile: nobody is You")
            << QList<UserDTO> { me } << 1 << QString() << "1 member \u00B7 Ada";
    }
    void memberLine()
    {
        QFETCH(QList<UserDTO>, members);
        QFETCH(int, count);
        QFETCH(QString, meId);
        QFETCH(QString, line);
        QCOMPARE(qvn::memberLine(members, count, meId), line);
    }

    void theCountIsTheLargerList()
    {
        // Two ids, three member records: 3, plural.
        QCOMPARE(groupMemberCount(cardGroup("g", "G", { "u-a", "u-b" }, { "u-a", "u-b", "u-c" })), 3);
        // No member records here, so the two ids are the larger list.
        QCOMPARE(groupMemberCount(cardGroup("g", "G", { "u-a", "u-b" })), 2);
        // A text passed as the last argument replaces the whole line, so the count of 3 does not
        // show.
        QCOMPARE(qvn::memberLine({}, 3, kMe, QStringLiteral("Just you \u2014 swipe solo")),
            QStringLiteral("Just you \u2014 swipe solo"));
    }

    void memberSummaryAndStrip_data()
    {
        QTest::addColumn<int>("known");
        QTest::addColumn<int>("ids");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("overflow");
        // Up to six known users are shown, and the overflow is the larger of both counts minus
        // those shown: max(1, 3) - 1 = 2.
        QTest::newRow("three ids, only the user known") << 1 << 3 << 1 << 2;
        QTest::newRow("eight known") << 8 << 8 << 6 << 2;
        QTest::newRow("six and six") << 6 << 6 << 6 << 0;
        // Known users may outnumber the ids. The total is then 7, not 2, so the overflow is 7 - 6
        // = 1 and cannot turn negative.
        QTest::newRow("more known than ids") << 7 << 2 << 6 << 1;
        QTest::newRow("ten thousand ids") << 0 << 10000 << 0 << 10000;
    }
    void memberSummaryAndStrip()
    {
        QFETCH(int, known);
        QFETCH(int, ids);
        QFETCH(int, shown);
        QFETCH(int, overflow);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(memberStrip(known, ids), (MemberStrip { shown, overflow }));
    }

    void theHeaderNamesOnlyKnownUsers()
    {
        const UserDTO me = user(kMe, "ada", QStringLiteral("Ada"));
        // The count covers all three members, though two of them have no user record to take a
        // name from.
        QCOMPARE(memberSummary({ me }, 3, kMe), QStringLiteral("3 members \u00B7 You"));
        QCOMPARE(memberSummary({}, 1, kMe), QStringLiteral("1 member"));
    }

    void onCampusCount_data()
    {
        QTest::addColumn<QList<FriendLocation>>("fixes");
        QTest::addColumn<int>("count");
        // Only the first is fresh: 900 s still counts, as the next row shows, so 901 s is just too
        // old.
        QTest::newRow("300 s and 901 s")
            << QList<FriendLocation> { cardFix("u-grace", 300), cardFix("u-linus", 901) } << 1;
        QTest::newRow("900 s counts") << QList<FriendLocation> { cardFix("u-grace", 900) } << 1;
        QTest::newRow("stamped in the future") << QList<FriendLocation> { cardFix("u-grace", -60) } << 1;
        // A fresh position on campus, but the user's own, which is left out of the count.
        QTest::newRow("own id never") << QList<FriendLocation> { cardFix(kMe, 10) } << 0;
        // Fresh is not enough: the position must also lie on campus.
        QTest::newRow("sharing from home") << QList<FriendLocation> { cardFix("u-grace", 10, false) } << 0;
        QTest::newRow("no positions") << QList<FriendLocation> {} << 0;
    }
    void onCampusCount()
    {
        QFETCH(QList<FriendLocation>, fixes);
        QFETCH(int, count);
        QHash<QString, FriendLocation> locations;
        // Keyed by user id, since positions are looked up by the group's member ids.
        for (const FriendLocation &f : fixes)
            locations.insert(f.userId, f);
        // The user and Grace twice: each id once.
        const GroupDTO g = cardGroup("g", "Lunch crew", { kMe, "u-grace", "u-linus", "u-grace" });
        QCOMPARE(qvn::onCampusCount(g, kMe, locations, kNow, kCampus), count);
    }

    void lastLunchLine_data()
    {
        QTest::addColumn<std::optional<QString>>("canteen");
        QTest::addColumn<std::optional<QString>>("day");
        QTest::addColumn<std::optional<QString>>("line");
        using S = std::optional<QString>;
        QTest::newRow("today") << S("Mensa") << S("today") << S("Last: Mensa, today");
        // Without a day the comma goes as well.
        QTest::newRow("no readable date") << S("Mensa") << S() << S("Last: Mensa");
        // The canteen carries the line: without one, or with an empty one as in the next row,
        // there is no line even though the day is known.
        QTest::newRow("no canteen") << S() << S("today") << S();
        QTest::newRow("empty canteen") << S("") << S("today") << S();
    }
    void lastLunchLine()
    {
        QFETCH(std::optional<QString>, canteen);
        QFETCH(std::optional<QString>, day);
        QFETCH(std::optional<QString>, line);
        QCOMPARE(qvn::lastLunchLine(canteen, day), line);
    }

    void theSummarySaysZeroOnCampusBeforeTheLastLunch()
    {
        // 0 is a known count and is spoken; only a missing count, as in the next case, leaves that
        // part out.
        QCOMPARE(accessibilitySummary(
                     QStringLiteral("Lunch crew"), std::nullopt, 3, 0, QStringLiteral("Last: Mensa, today")),
            QStringLiteral("Lunch crew, 3 members, 0 on campus now, Last: Mensa, today"));
        // The second argument takes the place of the member count, so the 0 passed after it is not
        // heard.
        QCOMPARE(accessibilitySummary(QStringLiteral("Just me"), QStringLiteral("Just you \u2014 swipe solo"),
                     0, std::nullopt, std::nullopt),
            QStringLiteral("Just me, Just you \u2014 swipe solo"));
        QCOMPARE(accessibilitySummary(QStringLiteral("Pair"), std::nullopt, 1, 1, std::nullopt),
            QStringLiteral("Pair, 1 member, 1 on campus now"));
    }

    void cards_data()
    {
        QTest::addColumn<bool>("positionsKnown");
        QTest::addColumn<QString>("accessibility");
        QTest::newRow("positions known")
            << true << "<b>Crew</b>, 4 members, 1 on campus now, Last: Mensa, today";
        QTest::newRow("no positions: no count") << false << "<b>Crew</b>, 4 members, Last: Mensa, today";
    }
    void cards()
    {
        QFETCH(bool, positionsKnown);
        QFETCH(QString, accessibility);
        // A markup name stays text; grace is known, linus only from the group's own records,
        // u-x from nowhere (counted, not named); linus shares from home.
        GroupDTO crew
            = cardGroup("g-crew", "<b>Crew</b>", { kMe, "u-grace", "u-linus", "u-x" }, { "u-linus" });
        GroupCardInputs in;
        in.meId = kMe;
        in.users.insert(kMe, user(kMe, "ada", std::nullopt));
        in.users.insert("u-grace", user("u-grace", "grace", QStringLiteral("Grace Hopper")));
        const QHash<QString, FriendLocation> locations { { "u-grace", cardFix("u-grace", 10) },
            { "u-linus", cardFix("u-linus", 10, false) } };
        // The inputs hold only a pointer, so the map must outlive the groupCards call. Null means
        // the positions are not known, which gives no count at all rather than 0.
        in.locations = positionsKnown ? &locations : nullptr;
        in.now = kNow;
        in.box = kCampus;
        // Keyed by group id. The second group has no entry, which is why its card has no last
        // lunch below.
        in.lastLunches.insert("g-crew", QStringLiteral("Last: Mensa, today"));
        const QList<GroupCardValues> cards = groupCards({ crew, cardGroup("g-b", "B", { kMe }) }, in);
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[0].title, QStringLiteral("<b>Crew</b>"));
        // Four ids against one member record give 4; three of the four can be named, and u-x
        // cannot.
        QCOMPARE(cards[0].memberLine, QStringLiteral("4 members \u00B7 You, Grace Hopper, linus"));
        QCOMPARE(cards[0].accessibility, accessibility);
        // Both positions are 10 s old, but linus is outside the box and the user is not counted,
        // which leaves one.
        QCOMPARE(cards[0].onCampus, positionsKnown ? std::optional(1) : std::nullopt);
        QCOMPARE(cards[1].lastLunch, std::nullopt);
    }
};

// Runs with a core application object only, so no display is needed.
QTEST_GUILESS_MAIN(TestGroupCardRules)
#include "tst_groupcardrules.moc"
