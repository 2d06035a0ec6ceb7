// SPDX-License-Identifier: MIT
// A friend marker's pose and live state come from the friend locations the map is given, the
// same ones the navigate screen lists, rather than from another copy.
#include "core/friendlocationsource.h"
#include "map/mapupdatequeue.h"
#include "platform/clock/manualclock.h"

#include <QtTest>

using namespace qvn;

namespace {

class Fixes final : public FriendLocationSource
{
public:
    QHash<QString, FriendLocation> friendLocations() const override { return fixes; }
    QHash<QString, FriendLocation> friendDisplay() const override { return fixes; }
    QHash<QString, FriendLocation> fixes;
};

} // namespace

class TestMapUpdateQueue : public QObject
{
    Q_OBJECT

private slots:
    void markersReadTheGivenFixes_data()
    {
        QTest::addColumn<double>("age"); // negative: no fix
        QTest::addColumn<QString>("pose");
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("shown");
        QTest::newRow("live, eating") << 30.0 << "eating" << true << int(AvatarPose::eating);
        QTest::newRow("ten minutes old") << 600.0 << "eating" << false << int(AvatarPose::eating);
        QTest::newRow("unknown pose") << 0.0 << "juggling" << true << int(AvatarPose::idle);
        QTest::newRow("no fix") << -1.0 << "" << false << int(AvatarPose::idle);
    }
    void markersReadTheGivenFixes()
    {
        QFETCH(double, age);
        QFETCH(QString, pose);
        ManualClock clock(1'700'000'000);
        Fixes fixes;
        if (age >= 0) {
            FriendLocation fix;
            fix.userId = QStringLiteral("u-grace");
            fix.poseId = pose;
            fix.timestamp = QDateTime::fromMSecsSinceEpoch(qint64((clock.now() - age) * 1000), Qt::UTC);
            fixes.fixes.insert(fix.userId, fix);
        }
        MapUpdateQueue queue(
            clock, [](const MapUpdateQueue::FriendInfoFunction &) {}, nullptr);
        queue.setAppModel(nullptr, &fixes);
        const NavFriendInfo info = queue.friendInfo(QStringLiteral("u-grace"));
        QTEST(info.live, "live");
        QTEST(int(info.pose), "shown");
        QCOMPARE(info.name, QStringLiteral("Friend")); // no app model to name them
    }
};

QTEST_GUILESS_MAIN(TestMapUpdateQueue)
#include "tst_mapupdatequeue.moc"
