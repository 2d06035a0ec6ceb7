// SPDX-License-Identifier: MIT
// The social views' rules: campus hours as text, who is on campus now and the line naming them,
// and the leaderboard's labels.
#include "sharing/stats/campushourstext.h"
#include "sharing/stats/friendsoncampus.h"
#include "sharing/stats/memberlabel.h"

#include <QtTest>

using namespace qvn;

namespace {

UserDTO user(const char *id, const char *name)
{
    UserDTO u;
    u.id = QString::fromLatin1(id);
    u.username = QString::fromLatin1(name);
    return u;
}

// A null building leaves the field unset, while an empty text sets it to an empty string. The
// default position lies inside kCampus, so a friend counts as away only when a test passes other
// coordinates.
FriendLocation locationAt(
    const char *id, const QDateTime &time, const char *building, double lon = 8.548, double lat = 47.376)
{
    FriendLocation l;
    l.userId = QString::fromLatin1(id);
    l.lon = lon;
    l.lat = lat;
    if (building)
        l.building = QString::fromLatin1(building);
    l.timestamp = time;
    return l;
}

// A fixed time instead of the clock keeps the age limits exact to the millisecond.
const QDateTime kNow = QDateTime(QDate(2026, 12, 16), QTime(12, 0), QTimeZone::utc());
const CampusBox kCampus { 8.54, 47.37, 8.56, 47.38 };

} // namespace

class TestSocialRules : public QObject
{
    Q_OBJECT
private slots:
    // formatCampusHours rounds to whole minutes before splitting off the hours, so 1.995 h is
    // 119.7 min, rounds to 120 and reads "2 h", never "1 h 60 min". Its least result is 1 min,
    // which also stands for zero, negative and NaN input.
    void campusHours_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("text");
        QTest::newRow("three quarters") << 0.75 << "45 min";
        QTest::newRow("never 0 min") << 0.001 << "1 min";
        QTest::newRow("zero") << 0.0 << "1 min";
        QTest::newRow("half a minute rounds up") << 0.5 / 60 << "1 min";
        QTest::newRow("whole hours") << 2.0 << "2 h";
        QTest::newRow("hours and minutes") << 2.25 << "2 h 15 min";
        QTest::newRow("just under an hour") << 0.999 << "1 h";
        QTest::newRow("just under two hours") << 1.995 << "2 h";
        QTest::newRow("half a minute over, rounded up") << 0.125 << "8 min";
        QTest::newRow("many hours, no grouping") << 1234.5 << "1234 h 30 min";
        QTest::newRow("not a number") << qQNaN() << "1 min";
        QTest::newRow("negative") << -3.0 << "1 min";
        // The minutes are capped at 1e12: 16666666666 * 60 + 40 = 1000000000000. Without a cap the
        // conversion of 1e300 to an integer would be undefined.
        QTest::newRow("huge") << 1e300 << "16666666666 h 40 min";
    }

    void campusHours()
    {
        QFETCH(double, hours);
        QFETCH(QString, text);
        QCOMPARE(formatCampusHours(hours), text);
    }

    // formatHours shares the rounding and the cap with formatCampusHours but differs at the
    // bottom: nothing, negative and NaN read "0 h" here, not "1 min".
    void hours_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0.0 << "0 h";
        QTest::newRow("negative") << -1.0 << "0 h";
        QTest::newRow("quarter") << 0.25 << "15 min";
        QTest::newRow("half") << 0.5 << "30 min";
        QTest::newRow("one") << 1.0 << "1 h";
        QTest::newRow("two and a half") << 2.5 << "2 h 30 min";
        QTest::newRow("three and three quarters") << 3.75 << "3 h 45 min";
        // 0.9999 h is 59.994 min, which rounds to 60 and must carry over into a full hour.
        QTest::newRow("just under one") << 0.9999 << "1 h";
        QTest::newRow("just under two") << 1.9999 << "2 h";
        QTest::newRow("not a number") << qQNaN() << "0 h";
        QTest::newRow("huge") << 1e300 << "16666666666 h 40 min";
    }

    void hours()
    {
        QFETCH(double, hours);
        QFETCH(QString, text);
        QCOMPARE(formatHours(hours), text);
    }

    void onCampusNow()
    {
        const QList<UserDTO> friends { user("a", "Ada"), user("b", "Ben"), user("c", "Cleo"),
            user("d", "Dan"), user("e", "Eve"), user("f", "Fay") };
        // Each entry tests one rule: the age limit on both sides, a position in the box without a
        // building, one outside the box, and a tie in time. Fay has no entry at all and must
        // simply be skipped.
        const QHash<QString, FriendLocation> locations {
            { "a", locationAt("a", kNow.addSecs(-900), "HG") }, // exactly 900 s: counts
            { "b", locationAt("b", kNow.addMSecs(-900001), "HG") }, // 900.001 s: too old
            { "c", locationAt("c", kNow.addSecs(-10), nullptr) }, // on campus, no building
            { "d", locationAt("d", kNow.addSecs(-10), nullptr, 8.60, 47.40) }, // at home: away
            { "e", locationAt("e", kNow.addSecs(-10), "CAB") }, // same time as c: friend order
            // f shares nothing
        };
        // The qualified name is needed because the test method of the same name hides the free
        // function inside this class.
        const QList<OnCampusEntry> entries = qvn::onCampusNow(friends, locations, kNow, kCampus);
        QStringList ids;
        for (const OnCampusEntry &entry : entries)
            ids.append(entry.user.id);
        // Newest first: c and e are both 10 s old and keep the order of the friends list, then a
        // at 900 s. The two left without a box are a and e, as c has no building.
        QCOMPARE(ids, QStringList({ "c", "e", "a" }));
        // Without a campus box only positions in a building count.
        QCOMPARE(qvn::onCampusNow(friends, locations, kNow, std::nullopt).size(), 2);
    }

    // Up to three friends are named and the rest are only counted, so five give three names and "2
    // more". A friend without a building is placed "in campus".
    void namesLine_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("line");
        QTest::newRow("five") << 5 << QStringLiteral("A in X \u00B7 B in campus \u00B7 C in Y \u00B7 2 more");
        QTest::newRow("four") << 4 << QStringLiteral("A in X \u00B7 B in campus \u00B7 C in Y \u00B7 1 more");
        QTest::newRow("three") << 3 << QStringLiteral("A in X \u00B7 B in campus \u00B7 C in Y");
        QTest::newRow("one") << 1 << QStringLiteral("A in X");
        QTest::newRow("none") << 0 << QString();
    }

    void namesLine()
    {
        QFETCH(int, count);
        QFETCH(QString, line);
        const QList<OnCampusEntry> all {
            { user("a", "A"), locationAt("a", kNow, "X") },
            { user("b", "B"), locationAt("b", kNow, nullptr) },
            { user("c", "C"), locationAt("c", kNow, "Y") },
            { user("d", "D"), locationAt("d", kNow, "Z") },
            { user("e", "E"), locationAt("e", kNow, "") },
        };
        // The first count entries are taken, so E with its empty building is never named, only
        // counted in the row of five.
        QCOMPARE(qvn::namesLine(all.first(count)), line);
    }

    void memberLabel_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<QString>>("myId");
        QTest::addColumn<QString>("label");
        // The lookup does not know "me", so "You" can come only from comparing the id with myId.
        // Signed out, the same id falls through to "Member".
        QTest::newRow("the signed-in user") << "me" << std::optional<QString>("me") << "You";
        QTest::newRow("a known user's shown name") << "a" << std::optional<QString>("me") << "Ada L.";
        QTest::newRow("a known user without a display name") << "b" << std::optional<QString>("me") << "ben";
        QTest::newRow("unknown") << "zz" << std::optional<QString>("me") << "Member";
        QTest::newRow("signed out, own id") << "me" << std::optional<QString>() << "Member";
    }

    void memberLabel()
    {
        QFETCH(QString, id);
        QFETCH(std::optional<QString>, myId);
        QFETCH(QString, label);
        // Stands in for the user store: a has a display name that must win over the username, b
        // has only a username, and other ids are unknown.
        const UserLookup lookup = [](const QString &wanted) -> std::optional<UserDTO> {
            if (wanted == u"a") {
                UserDTO u = user("a", "ada");
                u.displayName = QStringLiteral("Ada L.");
                return u;
            }
            if (wanted == u"b")
                return user("b", "ben");
            return std::nullopt;
        };
        QCOMPARE(qvn::memberLabel(id, myId, lookup), label);
    }
};

QTEST_GUILESS_MAIN(TestSocialRules)
#include "tst_socialrules.moc"
