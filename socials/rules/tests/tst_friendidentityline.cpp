// SPDX-License-Identifier: MIT
// The friend row's two lines: the shown name, and when the live form holds and where it says
// the friend is.
#include "socials/rules/friendidentityline.h"

#include <QtTest>

using namespace qvn;

// Checks the two lines of a friend row: the name with its fallback, and the handle, which gains a
// place while the friend's position is live. The tables vary age, building and campus box one at a
// time around a fixed moment, so each row shows what a single input changes. Another test asks for
// the place text directly, without a campus box.
class TestFriendIdentityLine : public QObject
{
    Q_OBJECT
private slots:
    void secondLine_data()
    {
        QTest::addColumn<bool>("located");
        QTest::addColumn<double>("ageS"); // negative: dated ahead of now
        QTest::addColumn<std::optional<QString>>("building");
        QTest::addColumn<bool>("inBox");
        QTest::addColumn<QString>("expected");
        const std::optional<QString> hg = QStringLiteral("HG");
        const std::optional<QString> none;
        QTest::newRow("no position") << false << 0.0 << hg << true << "@emmy";
        // 900 s is the last live age; one second more, in the next row, drops the place and leaves
        // the bare handle.
        QTest::newRow("900 s: live") << true << 900.0 << hg << true << "@emmy \u00B7 HG";
        QTest::newRow("901 s: stale") << true << 901.0 << hg << true << "@emmy";
        // A sender's clock may run a little ahead: 60 s in the future is accepted, 600 s in the
        // next row is not.
        QTest::newRow("ahead within the skew") << true << -60.0 << hg << true << "@emmy \u00B7 HG";
        QTest::newRow("ahead beyond the skew") << true << -600.0 << hg << true << "@emmy";
        QTest::newRow("no building, on campus") << true << 10.0 << none << true << "@emmy \u00B7 On campus";
        // An empty building counts as none, so the place comes from the box test instead of
        // leaving nothing after the dot.
        QTest::newRow("empty building, on campus")
            << true << 10.0 << std::optional<QString>(QString()) << true << "@emmy \u00B7 On campus";
        QTest::newRow("no building, away")
            << true << 10.0 << none << false << "@emmy \u00B7 Away from campus";
        // The position lies outside the box, but the box is consulted only when there is no
        // building.
        QTest::newRow("a building wins over the box") << true << 10.0 << hg << false << "@emmy \u00B7 HG";
    }
    void secondLine()
    {
        QFETCH(bool, located);
        QFETCH(double, ageS);
        QFETCH(std::optional<QString>, building);
        QFETCH(bool, inBox);
        QFETCH(QString, expected);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        const CampusBox box { 8.54, 47.37, 8.55, 47.38 };
        std::optional<FriendLocation> location;
        if (located) {
            location.emplace();
            location->lon = inBox ? 8.545 : 8.60;
            location->lat = 47.375;
            location->building = building;
            // A negative age moves the stamp past `now`: -60 s becomes +60000 ms.
            location->timestamp = now.addMSecs(qint64(-ageS * 1000));
        }
        UserDTO emmy;
        emmy.username = QStringLiteral("emmy");
        const FriendIdentityLine line = friendIdentityLine(emmy, location, now, box);
        QCOMPARE(line.secondLine, expected);
        // The middle dot appears only between handle and place, so its presence in the expected
        // text also gives the expected live flag.
        QCOMPARE(line.live, expected.contains(u'\u00B7'));
    }

    void withoutACampusBoxAPlaceWithoutBuildingIsOnCampus()
    {
        FriendLocation location;
        // Far outside the box used above, yet with no box there is nothing to test the position
        // against.
        location.lon = 100;
        QCOMPARE(friendPlaceText(location, std::nullopt), QStringLiteral("On campus"));
    }

    void shownName_data()
    {
        QTest::addColumn<std::optional<QString>>("displayName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("display name") << std::optional<QString>(QStringLiteral("Emmy N.")) << "Emmy N.";
        // Only an empty or missing name gives way to the username; the name is not trimmed first.
        QTest::newRow("spaces count") << std::optional<QString>(QStringLiteral("  ")) << "  ";
        QTest::newRow("empty") << std::optional<QString>(QString()) << "emmy";
        QTest::newRow("missing") << std::optional<QString>() << "emmy";
    }
    void shownName()
    {
        QFETCH(std::optional<QString>, displayName);
        QFETCH(QString, expected);
        UserDTO emmy;
        emmy.username = QStringLiteral("emmy");
        emmy.displayName = displayName;
        const FriendIdentityLine line
            = friendIdentityLine(emmy, std::nullopt, QDateTime::currentDateTimeUtc(), {});
        QCOMPARE(line.name, expected);
        QCOMPARE(line.handle, QStringLiteral("@emmy"));
    }
};

QTEST_APPLESS_MAIN(TestFriendIdentityLine)
#include "tst_friendidentityline.moc"
