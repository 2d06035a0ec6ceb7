// SPDX-License-Identifier: MIT
// The friends-on-campus card's figures for Ada and a number of friends on the dev server, on a
// manual clock: who counts (fresh and on campus), the six faces and the rest, the names line.
#include "core/appmodel.h"
#include "core/friendlocationsource.h"
#include "core/waitfortask.h"
#include "socials/friendsoncampusmodel.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devstate.h"
#include "tools/devserver/testsupport/signedinapp.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qvn;

namespace {

/// Positions as a test sets them.
class SetFixes : public FriendLocationSource
{
    Q_OBJECT
public:
    // Writing here tells nobody. The card hears of it when the fixture's changed() emits the
    // signal, so a test can set many fixes and cause a single update.
    QHash<QString, FriendLocation> fixes;
    [[nodiscard]] QHash<QString, FriendLocation> friendLocations() const override { return fixes; }
    // Positions and display positions are the same table here, so the results don't depend on
    // which of the two the card reads.
    [[nodiscard]] QHash<QString, FriendLocation> friendDisplay() const override { return fixes; }
};

QString friendId(int i)
{
    // Pads to two digits, so 7 gives "u-f07", and ids sort in the order of their numbers up to 99.
    return QStringLiteral("u-f%1").arg(i, 2, 10, QLatin1Char('0'));
}

/// Ada with `friends` friends "F00", "F01", … (none of the seed's).
struct Fixture : testing::SignedInApp
{
    // Declared before the card, which holds a pointer to it, so it is destroyed after the card.
    SetFixes fixes;
    std::unique_ptr<FriendsOnCampusModel> card;

    explicit Fixture(int friends)
        : SignedInApp(
            { QStringLiteral("u-ada"), 1'800'000'000, [friends](AppSettings &, dev::DevState &state) {
                 state.friends[QStringLiteral("u-ada")].clear();
                 for (int i = 0; i < friends; ++i) {
                     dev::DevUser user;
                     user.id = friendId(i);
                     user.username = user.id.mid(2);
                     user.displayName = QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
                     state.users.insert(user.id, user);
                     // Just Ada's side of the friendship is written; the tests read no other
                     // user's list.
                     state.friends[QStringLiteral("u-ada")].insert(user.id);
                 }
             } })
    {
        waitForTask(app->refreshSocial());
        FriendsOnCampusModel::Services s;
        s.app = app.get();
        s.clock = &clock;
        s.positions = &fixes;
        // Longitudes 8.54 to 8.55 and latitudes 47.37 to 47.38. The fixes below lie at 8.545
        // inside the box or at 8.60, east of it, with the same latitude.
        s.campusBox = CampusBox { 8.54, 47.37, 8.55, 47.38 };
        card = std::make_unique<FriendsOnCampusModel>(s);
    }

    /// Friend `i` shared a fix `ageS` ago: in HG, or away from campus (no building).
    void fix(int i, double ageS, bool away = false, const QString &pose = {})
    {
        FriendLocation at;
        at.userId = friendId(i);
        at.lon = away ? 8.60 : 8.545;
        at.lat = 47.375;
        if (!away)
            at.building = QStringLiteral("HG");
        if (!pose.isEmpty())
            at.poseId = pose;
        // The age is taken from the manual clock, not the system's, so a boundary such as 900 s is
        // exact. With the clock at 1'800'000'000, an age of 901 gives 1'799'999'099 s.
        at.timestamp = QDateTime::fromMSecsSinceEpoch(qint64((clock.now() - ageS) * 1000), Qt::UTC);
        // A second fix for the same friend replaces the first.
        fixes.fixes.insert(at.userId, at);
    }
    void changed() { emit fixes.changed(); }
};

} // namespace

class TestFriendsOnCampusModel : public QObject
{
    Q_OBJECT
private slots:
    void noFriendsNoCard()
    {
        Fixture f(0);
        QVERIFY(!f.card->shown());
    }

    void nobodyFresh()
    {
        Fixture f(3);
        // Three ways not to count: friend 0 is on campus but a second too old, friend 1 is recent
        // but away, and friend 2 has no fix. The card still shows, with zero of three.
        f.fix(0, 901);
        f.fix(1, 30, true);
        f.changed();
        QVERIFY(f.card->shown());
        QCOMPARE(f.card->count(), 0);
        QCOMPARE(f.card->ofFriends(), QStringLiteral("of 3 friends on campus now"));
        QVERIFY(f.card->faces().isEmpty());
    }

    void counts_data()
    {
        QTest::addColumn<int>("onCampus");
        QTest::addColumn<int>("faces");
        QTest::addColumn<int>("more");
        QTest::addColumn<QString>("names");
        // Newest first: F00's fix, 900 s old, is the oldest.
        QTest::newRow("3") << 3 << 3 << 0 << QStringLiteral("F01 in HG \u00B7 F02 in HG \u00B7 F00 in HG");
        QTest::newRow("4") << 4 << 4 << 0
                           << QStringLiteral("F01 in HG \u00B7 F02 in HG \u00B7 F03 in HG \u00B7 1 more");
        QTest::newRow("6") << 6 << 6 << 0
                           << QStringLiteral("F01 in HG \u00B7 F02 in HG \u00B7 F03 in HG \u00B7 3 more");
        QTest::newRow("7") << 7 << 6 << 1
                           << QStringLiteral("F01 in HG \u00B7 F02 in HG \u00B7 F03 in HG \u00B7 4 more");
        QTest::newRow("20") << 20 << 6 << 14
                            << QStringLiteral("F01 in HG \u00B7 F02 in HG \u00B7 F03 in HG \u00B7 17 more");
    }
    void counts()
    {
        QFETCH(int, onCampus);
        QFETCH(int, faces);
        QFETCH(int, more);
        QFETCH(QString, names);
        Fixture f(20);
        QSignalSpy changed(f.card.get(), &FriendsOnCampusModel::changed);
        // F00 gets the limit of 900 s and the others 10 + i, so F01 is 11 s old, F02 12 s and F03
        // 13 s. Newest first therefore puts F01 at the head and F00 at the end.
        for (int i = 0; i < onCampus; ++i)
            f.fix(i, i == 0 ? 900 : 10 + i, false,
                i == 1 ? QStringLiteral("eating") : QStringLiteral("dancing"));
        f.changed();
        // However many fixes were set, one notice from the source gives one signal from the card.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.card->count(), onCampus);
        QCOMPARE(f.card->faces().size(), faces);
        QCOMPARE(f.card->more(), more);
        QCOMPARE(f.card->names(), names);
        const QVariantMap first = f.card->faces().first().toMap();
        QCOMPARE(first.value(QStringLiteral("id")), friendId(1));
        QCOMPARE(first.value(QStringLiteral("pose")), QStringLiteral("eating"));
        // An unknown pose is the idle one.
        QCOMPARE(f.card->faces().at(1).toMap().value(QStringLiteral("pose")), QStringLiteral("idle"));
        // Nothing changed: no signal.
        f.changed();
        QCOMPARE(changed.size(), 1);
    }

    void freshAndAway_data()
    {
        QTest::addColumn<double>("ageS");
        QTest::addColumn<bool>("away");
        QTest::addColumn<int>("count");
        // The limit is inclusive: 900 s still counts and 901 s does not.
        QTest::newRow("900 s") << 900.0 << false << 1;
        QTest::newRow("901 s") << 901.0 << false << 0;
        // Well within the age limit, so being away is the one reason it is not counted.
        QTest::newRow("away") << 30.0 << true << 0;
    }
    void freshAndAway()
    {
        QFETCH(double, ageS);
        QFETCH(bool, away);
        QFETCH(int, count);
        Fixture f(2);
        f.fix(0, ageS, away);
        f.changed();
        QCOMPARE(f.card->count(), count);
    }
};

// The moc include below serves both classes with Q_OBJECT here, the position source and the test.
QTEST_MAIN(TestFriendsOnCampusModel)
#include "tst_friendsoncampusmodel.moc"
