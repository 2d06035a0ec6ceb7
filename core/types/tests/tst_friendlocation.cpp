// SPDX-License-Identifier: MIT
// The age rule of friend fixes (a fix dated ahead of the clock must not stay visible for good)
// and the pose texts a friend's position carries.
#include "core/types/avatarpose.h"
#include "core/types/friendlocation.h"

#include <QtTest>

using namespace qvn;

// Checks two rules behind a friend's position: how old a fix may be to stay visible, and which
// pose and badge a raw pose text gives. The age table compares a fix time with a fixed now, so
// results don't depend on the machine's clock. The pose table runs one raw text through both the
// strict and the forgiving lookup. The two halves share no state.
class TestFriendLocation : public QObject
{
    Q_OBJECT

private slots:
    void fixAge_data()
    {
        QTest::addColumn<qint64>("offsetS"); // fix time minus now
        QTest::addColumn<bool>("hasAge");
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("visible");
        QTest::newRow("899 s old") << qint64(-899) << true << 899.0 << true;
        QTest::newRow("900 s old") << qint64(-900) << true << 900.0 << true;
        // An age and visibility are separate answers: at 901 s the fix still has its age but is
        // past the 900 s limit.
        QTest::newRow("901 s old") << qint64(-901) << true << 901.0 << false;
        QTest::newRow("now") << qint64(0) << true << 0.0 << true;
        // A fix up to 120 s ahead of the clock is taken as brand new, with age 0 instead of -119.
        QTest::newRow("119 s ahead") << qint64(119) << true << 0.0 << true;
        QTest::newRow("120 s ahead") << qint64(120) << true << 0.0 << true;
        // One second past the tolerance there is no age, and without an age the fix is not
        // visible. The age in this row is only a filler, since fixAge() compares it just when
        // hasAge is true.
        QTest::newRow("121 s ahead") << qint64(121) << false << 0.0 << false;
        QTest::newRow("a year ahead") << qint64(365 * 86400) << false << 0.0 << false;
    }
    void fixAge()
    {
        QFETCH(qint64, offsetS);
        QFETCH(bool, hasAge);
        QFETCH(double, age);
        QFETCH(bool, visible);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        const auto got = friendFixAge(now.addSecs(offsetS), now);
        QCOMPARE(got.has_value(), hasAge);
        if (hasAge)
            QCOMPARE(*got, age);
        QCOMPARE(friendFixVisible(now.addSecs(offsetS), now), visible);
    }

    void invalidTimeHasNoAge() { QVERIFY(!friendFixAge(QDateTime(), QDateTime::currentDateTimeUtc())); }

    void poses_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("shown"); // raw text of avatarPoseOrIdle
        QTest::addColumn<QString>("badge");
        QTest::newRow("idle") << "idle" << true << "idle" << QString();
        QTest::newRow("eating") << "eating" << true << "eating"
                                << "fork.knife";
        QTest::newRow("lecture") << "lecture" << true << "lecture"
                                 << "graduationcap.fill";
        QTest::newRow("studying") << "studying" << true << "studying"
                                  << "book.fill";
        QTest::newRow("walking") << "walking" << true << "walking"
                                 << "figure.walk";
        // Pose texts are matched by case, so "Eating" is unknown and falls back to idle.
        QTest::newRow("capital first letter") << "Eating" << false << "idle" << QString();
        QTest::newRow("empty") << "" << false << "idle" << QString();
    }
    void poses()
    {
        QFETCH(QString, raw);
        QFETCH(bool, known);
        QFETCH(QString, shown);
        QFETCH(QString, badge);
        const auto pose = avatarPoseFromRaw(raw);
        QCOMPARE(pose.has_value(), known);
        const AvatarPose used = avatarPoseOrIdle(raw);
        QCOMPARE(rawValue(used), shown);
        // An idle pose has no symbol, which the table writes as an empty text.
        QCOMPARE(badgeSymbol(used).value_or(QString()), badge);
    }
};

QTEST_GUILESS_MAIN(TestFriendLocation)
#include "tst_friendlocation.moc"
