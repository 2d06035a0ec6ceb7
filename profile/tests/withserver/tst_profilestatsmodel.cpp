// SPDX-License-Identifier: MIT
// The week's statistics as the profile shows them, with Ada's friends from the dev server: the
// rows of a week, an empty week, the ranking narrowed to current friends as the list changes,
// and change notices only on a real change.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtime/realtimeclient.h"
#include "core/realtimehooks.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "profile/profilestatsmodel.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/testsupport/signedinapp.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

const QDate kMonday(2026, 12, 7);

/// Ada signed in on a private dev server; her week's statistics in American English.
struct StatsFixture : testing::SignedInApp
{
    std::unique_ptr<ProfileStatsModel> model;

    StatsFixture()
    {
        model = std::make_unique<ProfileStatsModel>(
            *app, nullptr, QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

PresenceStats sampleWeek()
{
    PresenceStats week;
    week.weekHours = 12.34;
    const QList<double> hours { 2, 6.5, 0, 3.84, 0, 0, 0 };
    const QStringList labels { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    for (int i = 0; i < 7; ++i)
        week.perWeekday.append({ QDateTime(kMonday.addDays(i), QTime(0, 0)), labels[i], hours[i] });
    week.mostVisitedBuilding = QStringLiteral("HG");
    week.mostVisitedRoom = QStringLiteral("HG E 5");
    week.longestDay = PresenceStats::LongestDay { QDateTime(kMonday.addDays(1), QTime(0, 0)), 6.5 };
    week.streakDays = 3;
    week.friendRanking = { { "u-emmy", 9 }, { "u-linus", 4 }, { "u-grace", 4 }, { "u-nobody", 0 } };
    return week;
}

QStringList rankingNames(const ProfileStatsModel &model)
{
    QStringList names;
    for (const QVariant &row : model.ranking())
        names << QStringLiteral("%1 %2 %3")
                     .arg(row.toMap().value("place").toString(), row.toMap().value("name").toString(),
                         row.toMap().value("hoursText").toString());
    return names;
}

} // namespace

class TestProfileStatsModel : public QObject
{
    Q_OBJECT
private slots:
    void aWeeksRows()
    {
        StatsFixture f;
        waitForTask(f.app->refreshSocial());
        f.model->showWeek(sampleWeek());
        QCOMPARE(f.model->rings().size(), 2);
        QCOMPARE(f.model->rings()[0].toMap().value("detail").toString(),
            QStringLiteral("41 % of your 30 h week \u00B7 longest day Tuesday, 6.5 h"));
        QCOMPARE(f.model->rings()[1].toMap().value("progress").toDouble(), 0.6);
        QCOMPARE(f.model->days().size(), 7);
        QCOMPARE(
            f.model->days()[3].toMap().value("readout").toString(), QStringLiteral("Thu \u00B7 3 h 50 min"));
        QCOMPARE(f.model->barScale(), 6.5);
        QCOMPARE(f.model->barHeight(6.5, true), 72.0);
        QCOMPARE(f.model->streakText(), QStringLiteral("3 campus days in a row"));
        QCOMPARE(f.model->streakA11yValue(), QStringLiteral("3 of 7 days on campus this week"));
        QCOMPARE(f.model->mostVisitedBuilding(), QStringLiteral("HG"));
        QCOMPARE(f.model->mostVisitedRoom(), QStringLiteral("HG E 5"));
        QCOMPARE(f.model->longestDayText(), QStringLiteral("6 h 30 min \u00B7 Tue, Dec 8"));
        // Emmy is no friend of Ada's and takes no place; equal hours keep their order.
        QCOMPARE(rankingNames(*f.model), (QStringList { "1 Linus Pauling 4 h", "2 Grace Hopper 4 h" }));
        // A tap on the outer band selects the hours ring, in the hole it clears.
        QCOMPARE(f.model->selectionAfterTap(0, -60, -1), 0);
        QCOMPARE(f.model->selectionAfterTap(20, 0, 0), -1);
    }

    void anEmptyWeek()
    {
        StatsFixture f;
        waitForTask(f.app->refreshSocial());
        QCOMPARE(f.model->mostVisitedBuilding(), QStringLiteral("\u2014"));
        QCOMPARE(f.model->longestDayText(), QStringLiteral("\u2014"));
        QVERIFY(f.model->mostVisitedRoom().isEmpty());
        QVERIFY(!f.model->hasRanking());
        QCOMPARE(f.model->streakText(), QStringLiteral("0 campus days in a row"));
        QCOMPARE(
            f.model->rings()[0].toMap().value("a11yValue").toString(), QStringLiteral("0.0 of 30 hours"));
    }

    void theRankingFollowsTheFriendList()
    {
        StatsFixture f;
        QSignalSpy changed(f.model.get(), &ProfileStatsModel::changed);
        f.model->showWeek(sampleWeek());
        QCOMPARE(changed.size(), 1);
        QVERIFY(!f.model->hasRanking()); // no friends known yet
        waitForTask(f.app->refreshSocial());
        QCOMPARE(changed.size(), 2);
        QCOMPARE(rankingNames(*f.model).size(), 2);
        // The same week again, the same friends again: nothing to tell.
        f.model->showWeek(sampleWeek());
        waitForTask(f.app->refreshSocial());
        QCOMPARE(changed.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestProfileStatsModel)
#include "tst_profilestatsmodel.moc"
