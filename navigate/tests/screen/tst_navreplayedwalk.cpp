// SPDX-License-Identifier: MIT
// The navigate screen on the whole app as the app window runs it: the sample campus's walk
// through HG replayed through positioning (beacon windows, motion, barometer) on the replay's
// clock, which is also the screen's, against the dev server on loopback. First a guided walk
// to the room the walk reaches on the top floor, the banner's floor chip and the map's floor
// compared after every second of it; then Locate, followed down to the walk's end and past
// it, the dot shown and the position never reported lost. Time moves only with the replay.
#include "map/mapscene.h"
#include "navigate/navguidancepresenter.h"
#include "navigate/navigatemodel.h"
#include "navigate/navigatescreen.h"
#include "navigate/navlivetracking.h"
#include "navigate/tests/screen/navigatetestservices.h"
#include "positioning/service/positionprovider.h"
#include "tools/screentest/screentestenv.h"
#include "venue/location/locationservice.h"
#include "venue/location/locationstack.h"
#include "venue/store/venuestore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <memory>

using namespace qvn;
using namespace qvn::testing;

namespace {

const QString kWalk = QStringLiteral("traces/beacons-HG.ndjson");

/// Where the replayed walk stops longest on the building's top floor (its truth): the room,
/// the point and when the walker gets there.
struct TopFloorStop
{
    QString levelId;
    QString roomId;
    double lon = 0;
    double lat = 0;
    double arrivesAt = 0;
};

std::optional<TopFloorStop> topFloorStop(const QString &tracePath)
{
    QFile file(tracePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString top;
    int topOrder = std::numeric_limits<int>::min();
    std::optional<TopFloorStop> best;
    int bestRun = 0;
    TopFloorStop run;
    int runLength = 0;
    while (!file.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        if (line.value(u"type") == u"header") {
            for (const QJsonValue &level : line.value(u"levels").toArray()) {
                const int order = level[u"verticalOrder"].toInt();
                if (order > topOrder) {
                    topOrder = order;
                    top = level[u"id"].toString();
                }
            }
            continue;
        }
        const QJsonObject truth = line.value(u"truth").toObject();
        if (truth.isEmpty())
            continue;
        const bool same
            = runLength > 0 && truth[u"lon"].toDouble() == run.lon && truth[u"lat"].toDouble() == run.lat;
        if (!same) {
            run = { truth[u"levelId"].toString(), truth[u"room"].toString(), truth[u"lon"].toDouble(),
                truth[u"lat"].toDouble(), line[u"t"].toDouble() };
            runLength = 0;
        }
        ++runLength;
        if (run.levelId == top && runLength > bestRun) {
            bestRun = runLength;
            best = run;
        }
    }
    return best;
}

} // namespace

class TestNavReplayedWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<ScreenTestEnv>(ScreenTestEnv::Options { kWalk, QStringLiteral("u-ada") });
        m_stop = topFloorStop(ScreenTestEnv::campusDir() + u'/' + kWalk);
        QVERIFY(m_stop);
        NavigateScreen::Services services = navigateTestServices(*m_env, this);
        // As the program does: positions are stamped on the location stack's clock (here the
        // replay's, in the trace's past), so their age is measured on it.
        services.clock = &m_env->location().clock();
        m_screen = std::make_unique<NavigateScreen>(services, nullptr);
        QVERIFY(m_screen->ready());
        m_banner.setModel(m_screen->model());
        NavigateModel &m = *m_screen->model();
        QVERIFY(QTest::qWaitFor([&] { return m.levelFeatures().size() > 0; }, 20000));
        // The replay starts once positioning scans, as in the program.
        m_env->location().service()->start();
        QVERIFY(QTest::qWaitFor([&] { return m_env->location().provider().isScanning(); }, 20000));
        connect(&m, &NavigateModel::toastChanged, this, [this, &m] {
            if (!m.toastText().isEmpty())
                m_toasts << m.toastText();
        });
    }
    void cleanupTestCase()
    {
        m_banner.setModel(nullptr);
        m_screen.reset();
        m_env.reset();
    }

    // From where the walk starts to its stop on the top floor: whenever the map shows another
    // floor, and after every second, the banner's chip names the floor the map shows.
    void guidedWalkKeepsBannerAndMapOnOneFloor()
    {
        NavigateModel &m = *m_screen->model();
        QVERIFY(secondsUntil([&] { return m.currentPosition().has_value(); }, 30));
        Destination to;
        to.title = m_stop->roomId;
        to.roomId = m_stop->roomId;
        to.levelId = m_stop->levelId;
        to.lon = m_stop->lon;
        to.lat = m_stop->lat;
        m.routeTo(to);
        QVERIFY(QTest::qWaitFor([&] { return m.routeSession() && !m.routeLoading(); }, 20000));
        m.startGuidance();
        QVERIFY(m.guideActive());

        QStringList mismatches;
        QStringList shown { m.levelIdText() };
        const auto check = [&] {
            const QString map = QStringLiteral("Floor ") + m.venue().levelName(m.levelIdText());
            if (m_banner.bannerShown() && m_banner.floorChip() != map)
                mismatches << QStringLiteral("%1 over %2 at %3")
                                  .arg(m_banner.floorChip(), map)
                                  .arg(m_env->location().clock().now() - m_start, 0, 'f', 0);
        };
        connect(&m, &NavigateModel::levelIdChanged, this, [&] {
            shown << m.levelIdText();
            check();
        });
        QVERIFY(secondsUntil(
            [&] {
                check();
                return m.guide()->state.kind() == GuideState::Kind::Arrived;
            },
            m_stop->arrivesAt + 20 - m_env->location().clock().now()));
        disconnect(&m, &NavigateModel::levelIdChanged, this, nullptr);
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u", ")));
        QVERIFY2(shown.size() > 1 && shown.last() == m_stop->levelId, qPrintable(shown.join(u", ")));
        m.endGuidance();
        m.clearRoute();
    }

    // Locate on the top floor, then down in the lift to the walk's end and two minutes past it:
    // the map follows live with the dot, and never says the position is lost.
    void locateFollowsToTheWalksEndAndPast()
    {
        NavigateModel &m = *m_screen->model();
        m_toasts.clear();
        m.locateMe();
        QVERIFY(m.liveTrack().isLive());
        const double end = *m_env->location().replayEnd();
        QVERIFY(secondsUntil(
            [&] {
                if (!m.liveTrack().isLive() || !m.scene().me())
                    return true;
                return m_env->location().clock().now() > end + 120;
            },
            end + 130 - m_env->location().clock().now()));
        QVERIFY(m.liveTrack().isLive());
        QVERIFY(m.scene().me());
        QVERIFY(!m.scene().me()->stale);
        QVERIFY2(!m_toasts.contains(QString::fromLatin1(NavLiveTracking::kPositionLost)),
            qPrintable(m_toasts.join(u", ")));
    }

private:
    /// Plays the replay a second at a time (the network's answers between) until `done` holds,
    /// for at most `seconds`.
    bool secondsUntil(const std::function<bool()> &done, double seconds)
    {
        if (m_start == 0)
            m_start = m_env->location().clock().now();
        for (double s = 0; s < seconds; s += 1) {
            if (done())
                return true;
            m_env->advance(1);
        }
        return done();
    }

    std::unique_ptr<ScreenTestEnv> m_env;
    std::unique_ptr<NavigateScreen> m_screen;
    NavGuidancePresenter m_banner;
    std::optional<TopFloorStop> m_stop;
    QStringList m_toasts; ///< every notice the screen showed
    double m_start = 0;
};

QTEST_MAIN(TestNavReplayedWalk)
#include "tst_navreplayedwalk.moc"
