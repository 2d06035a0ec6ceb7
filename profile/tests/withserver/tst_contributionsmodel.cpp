// SPDX-License-Identifier: MIT
// The contribution figures against the dev server: both answers, either failing, both failing,
// one walk, held answers and a section that goes before they arrive, figures kept over a later
// failure.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/processuntil.h"
#include "core/realtime/realtimeclient.h"
#include "core/realtimehooks.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "profile/contributionsmodel.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/testsupport/signedinapp.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

// The board seed in the fixture spells this id out again, so a change here has to reach that
// literal too; otherwise the signed-in user drops off the seeded board and the "15" and "#2"
// expectations fail.
const QString kContributor = QStringLiteral("u-ada");
const QString kWalks = QStringLiteral("/api/v2/me/contributions");
const QString kBoard = QStringLiteral("/api/beacons/leaderboard");

/// Ada signed in on a private dev server, second on the all-time board with 15 points; her
/// contributions model.
struct ContributionsFixture : testing::SignedInApp
{
    // Holds on to the inherited app. As a member of the derived struct it is destroyed before the
    // members of SignedInApp.
    std::unique_ptr<ContributionsModel> model;

    ContributionsFixture()
        : SignedInApp({ kContributor, 1000,
            [](AppSettings &, dev::DevState &state) {
                const auto award = [](const char *user, int points) {
                    return QJsonObject { { "user_id", user }, { "kind", "placement" }, { "points", points } };
                };
                // 35 points against 15 put Ada second, which gives the "#2" and "15" tiles. The
                // walks are not seeded here: the four walks and 1.1 km come from what the dev
                // server starts with.
                state.beacons.seed(QJsonObject { { "beacons", QJsonArray {} },
                    { "points", QJsonArray { award("u-grace", 35), award("u-ada", 15) } } });
            } })
    {
        model = std::make_unique<ContributionsModel>(*app);
    }

    void failUnder(const QString &prefix)
    {
        // Replaces the faults set before. The prefix decides how much breaks: kWalks or kBoard
        // hits one of the two requests, "/api/" both.
        dev::DevFaults faults;
        faults.errorStatus = 503;
        faults.pathPrefix = prefix;
        server.server().setFaults(faults);
    }
    /// The section comes into view and its load finishes.
    bool load()
    {
        model->appear();
        // isLoading() follows the requests, while loading() is what the section shows. They differ
        // before the first load and after a dropped one, when nothing runs but the section still
        // counts as loading, so the wait has to use isLoading().
        return processUntil([this] { return !model->isLoading(); });
    }
    QStringList tiles() const
    {
        return { model->walksText(), model->walksLabel(), model->metresText(), model->pointsText(),
            model->rankText() };
    }
};

} // namespace

// Each test builds its own fixture, so faults, held answers and seeded walks never leak into the
// next one. The usual path is to prepare the server, call load(), then read the model's state and
// tiles; the faults must be set before load(), since that is where the requests start.
class TestContributionsModel : public QObject
{
    Q_OBJECT
private slots:
    // One answer is enough for figures. The half that failed falls back to its empty values: 0
    // walks and 0 m, or 0 points and a dash for the rank, and the model does not count as failed.
    void figures_data()
    {
        QTest::addColumn<QString>("failing"); // a path prefix that answers 503, or none
        QTest::addColumn<QStringList>("tiles");
        QTest::newRow("both answered") << QString() << QStringList { "4", "walks", "1.1 km", "15", "#2" };
        QTest::newRow("walks failing") << kWalks << QStringList { "0", "walks", "0 m", "15", "#2" };
        QTest::newRow("leaderboard failing")
            << kBoard << QStringList { "4", "walks", "1.1 km", "0", "\u2013" };
    }
    void figures()
    {
        QFETCH(QString, failing);
        QFETCH(QStringList, tiles);
        ContributionsFixture f;
        if (!failing.isEmpty())
            f.failUnder(failing);
        // True before appear() has been called, so the section opens in its loading state and does
        // not flash empty tiles.
        QVERIFY(f.model->loading());
        QVERIFY(f.load());
        QVERIFY(f.model->hasFigures());
        QVERIFY(!f.model->failed());
        QCOMPARE(f.tiles(), tiles);
    }

    void bothFailingThenFiguresWin()
    {
        ContributionsFixture f;
        f.failUnder(QStringLiteral("/api/"));
        QVERIFY(f.load());
        QVERIFY(f.model->failed());
        QVERIFY(!f.model->hasFigures());
        QVERIFY(!f.model->loading());

        f.server.server().setFaults({});
        QVERIFY(f.load());
        QVERIFY(f.model->hasFigures());
        // A later failure does not hide the figures.
        f.failUnder(QStringLiteral("/api/"));
        // Made after the second load, so it counts what the third one does and not the earlier
        // change from failed to figures.
        QSignalSpy changed(f.model.get(), &ContributionsModel::changed);
        QVERIFY(f.load());
        QVERIFY(f.model->hasFigures());
        QCOMPARE(f.tiles().first(), QStringLiteral("4"));
        QCOMPARE(changed.size(), 0); // figures already there and unchanged
    }

    void oneWalk()
    {
        ContributionsFixture f;
        {
            // The server answers on its own thread and shares this state. The block ends the lock
            // before load(), which needs the server to read the walks.
            QMutexLocker lock(&f.server.server().state().mutex);
            // One entry tests the singular "walk". 999.5 is just under a kilometre: it rounds up
            // to 1000 yet keeps the metre unit, giving "1000 m" and not "1.0 km".
            f.server.server().state().contribute.walks[kContributor]
                = QJsonArray { QJsonObject { { "status", "recording" },
                    { "summary", QJsonObject { { "beacons_heard", 2 }, { "labelled_m", 999.5 } } } } };
        }
        QVERIFY(f.load());
        QCOMPARE(f.tiles().mid(0, 3), (QStringList { "1", "walk", "1000 m" }));
    }

    void bothAskedAtOnceAndDroppedWhenTheSectionGoes()
    {
        ContributionsFixture f;
        // Has to come before appear(), or the answers could arrive before the section goes.
        f.server.server().holdAnswers(QStringLiteral("/api/"));
        f.model->appear();
        // Both requests are out before either is answered.
        QVERIFY(processUntil([&f] { return f.server.server().heldCount() == 2; }));
        QVERIFY(f.model->loading());
        f.model->disappear();
        QSignalSpy changed(f.model.get(), &ContributionsModel::changed);
        // Holding ends first, so that the load further down is answered at once; the two answers
        // already held still need releaseHeld().
        f.server.server().stopHolding();
        f.server.server().releaseHeld();
        QVERIFY(processUntil([&f] { return !f.model->isLoading(); }));
        QCOMPARE(changed.size(), 0);
        // The dropped answers left neither figures nor a failure behind, so the section is back
        // where it started.
        QVERIFY(f.model->loading());
        // Coming back loads again.
        QVERIFY(f.load());
        QVERIFY(f.model->hasFigures());
    }
};

QTEST_GUILESS_MAIN(TestContributionsModel)
#include "tst_contributionsmodel.moc"
