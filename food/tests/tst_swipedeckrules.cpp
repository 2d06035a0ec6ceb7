// SPDX-License-Identifier: MIT
// The swipe deck's pure rules: the content state, committing a released drag, the card's drag
// response, the stamp's slam steps, the slam's frames and the ink specks.
#include "food/deckcontentstate.h"
#include "food/inkspeckframe.h"
#include "food/slamframe.h"
#include "food/slamstep.h"
#include "food/swipecardresponse.h"
#include "food/swipecommit.h"

#include <QtTest>

using namespace qvn;

namespace {

// Checks the deck's rule functions as tables of inputs and expected outputs, with no window, event
// loop or clock. Drags are written in points and turned into like progress by q() where a rule
// takes progress, so 110 points is 1. The slam rule is tested as a step from the direction already
// slammed to the next one, and the slam's frames and specks as functions of a time or progress
// passed in. Computed fractions are compared within a tolerance, and expected values marked kAny
// are skipped.
constexpr double kEps = 1e-9;
/// A table value left unchecked.
const double kAny = qQNaN();

/// Points of drag as like progress.
double q(double points)
{
    return points / kSwipeThreshold;
}

} // namespace

class TestSwipeDeckRules : public QObject
{
    Q_OBJECT

private slots:
    // The rows fix the precedence of the states: several conditions can hold at once, and the one
    // that explains the screen best has to win.
    void contentState_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("startFailed");
        QTest::addColumn<bool>("noCanteens");
        QTest::addColumn<int>("deck");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("eligible");
        QTest::addColumn<QString>("state");
        // Every other condition is set too, so this passes only if loading is tested first.
        QTest::newRow("loading wins over everything") << true << true << true << 3 << 3 << 3 << "loading";
        QTest::newRow("a failed start is not 'nothing suits you'")
            << false << true << false << 0 << 0 << 0 << "startFailed";
        // With an empty deck and four eligible dishes this would read as "counting" if the failure
        // were not tested before the counts.
        QTest::newRow("a failed start after counts is not 'counting'")
            << false << true << false << 0 << 0 << 4 << "startFailed";
        QTest::newRow("no canteens open") << false << false << true << 0 << 0 << 0 << "noCanteensOpen";
        // Two dishes are still pending but none reaches the deck, which tells this case from
        // "counting", where nothing is pending.
        QTest::newRow("filters hide every pending dish")
            << false << false << false << 0 << 2 << 5 << "filtersExcludeAll";
        QTest::newRow("cards") << false << false << false << 2 << 4 << 5 << "cards";
        QTest::newRow("all swiped: counting") << false << false << false << 0 << 0 << 5 << "counting";
        // This differs from the row above only in the eligible count: 5 means votes were cast, 0
        // means there was nothing to vote on.
        QTest::newRow("nothing eligible") << false << false << false << 0 << 0 << 0 << "nothingEligible";
    }
    void contentState()
    {
        QFETCH(bool, loading);
        QFETCH(bool, startFailed);
        QFETCH(bool, noCanteens);
        QFETCH(int, deck);
        QFETCH(int, pending);
        QFETCH(int, eligible);
        QFETCH(QString, state);
        // The fields are filled by position, three bools and then three ints, so two swapped
        // neighbours would still compile and test the wrong case.
        DeckContentInput input { loading, startFailed, noCanteens, deck, pending, eligible };
        QCOMPARE(deckContentName(deckContentState(input)), state);
    }

    // With the default threshold of 110 the projection limit is 2.2 × 110 = 242. The rows sit just
    // on and just past both limits, because both comparisons are strict.
    void commit_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("p");
        QTest::addColumn<bool>("commits");
        QTest::addColumn<bool>("like");
        QTest::newRow("110 released slowly springs back") << 110.0 << 110.0 << false << false;
        QTest::newRow("111 commits a like") << 111.0 << 111.0 << true << true;
        QTest::newRow("-111 commits a pass") << -111.0 << -111.0 << true << false;
        // The drag of 20 is short of 110, so the projection decides: 242.5 is past 242 and
        // positive, a like although the finger is on the left.
        QTest::newRow("a flick at -20 thrown past +242 is a like") << -20.0 << 242.5 << true << true;
        QTest::newRow("a projection of exactly 242 does not commit") << -20.0 << 242.0 << false << false;
        QTest::newRow("a flick to the left") << 15.0 << -250.0 << true << false;
        // The drag is tested first, so at 120 the projection of -300 is not looked at.
        QTest::newRow("past the threshold the drag's side wins") << 120.0 << -300.0 << true << true;
        // Without the finiteness test this would commit a like: a comparison with NaN is false, so
        // the drag would be passed over and 500 is beyond 242.
        QTest::newRow("not a number springs back") << qQNaN() << 500.0 << false << false;
    }
    void commit()
    {
        QFETCH(double, t);
        QFETCH(double, p);
        QFETCH(bool, commits);
        QFETCH(bool, like);
        // The equality covers both fields, so a release that springs back must also leave like at
        // false.
        QCOMPARE(swipeCommit(t, p), (SwipeCommit { commits, like }));
    }

    // The visual response is full at 140 points. The stamps also depend on the slam: an unslammed
    // one reaches 0.4, a slammed one 1.
    void response_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("slam");
        // brightness, saturation, glow, accent wash, black wash, shadow opacity / radius / y,
        // like stamp, nope stamp
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("at rest") << 0.0 << false << 0 << QList<double> { 0, 1, 0, 0, 0, 0.14, 12, 6, 0, 0 };
        QTest::newRow("-140 light") << -140.0 << false << 0
                                    << QList<double> { -0.12, 0.65, 0, 0, 0.22, 0.22, 7, 4, 0, 0.4 };
        // In the dark a pass has three quarters of the light effect, measured from rest:
        // saturation 1 - 0.35 × 0.75 = 0.7375, shadow radius 12 - 5 × 0.75 = 8.25.
        QTest::newRow("-140 dark") << -140.0 << true << 0
                                   << QList<double> { -0.09, 0.7375, 0, 0, 0.165, 0.2, 8.25, 4.5, 0, 0.4 };
        // Distance past 140 adds nothing. The nope stamp differs from the -140 row because the
        // pass is slammed here, not because the card is further out.
        QTest::newRow("-300 stays at the -140 response")
            << -300.0 << false << -1 << QList<double> { -0.12, 0.65, 0, 0, 0.22, 0.22, 7, 4, 0, 1 };
        // On the like side the effects grow in proportion, here 110/140 of their full values, and
        // the shadow stays as at rest.
        QTest::newRow("+110: the like stamp at 0.4, not slammed")
            << 110.0 << false << 0
            << QList<double> { 0.06 * 110 / 140, 1, 0.45 * 110 / 140, 0.28 * 110 / 140, 0, 0.14, 12, 6, 0.4,
                   0 };
        QTest::newRow("+111 slammed: the like stamp shows fully")
            << 111.0 << false << 1
            << QList<double> { 0.06 * 111 / 140, 1, 0.45 * 111 / 140, 0.28 * 111 / 140, 0, 0.14, 12, 6, 1,
                   0 };
        // The dark factor for a like is 0.7, not the 0.75 of a pass: 0.06 × 0.7 = 0.042 and 0.45 ×
        // 0.7 = 0.315.
        QTest::newRow("+140 dark") << 140.0 << true << 1
                                   << QList<double> { 0.042, 1, 0.315, 0.196, 0, 0.14, 12, 6, 1, 0 };
    }
    void response()
    {
        QFETCH(double, points);
        QFETCH(bool, dark);
        QFETCH(int, slam);
        QFETCH(QList<double>, expected);
        const SwipeCardResponse r = swipeCardResponse(q(points), dark, slam);
        // The order has to match the column's list, since the values are compared by index and a
        // failure names just the index.
        const QList<double> got { r.brightness, r.saturation, r.glow, r.accentWash, r.blackWash,
            r.shadowOpacity, r.shadowRadius, r.shadowOffsetY, r.likeStamp, r.nopeStamp };
        for (int i = 0; i < got.size(); ++i) {
            if (std::abs(got[i] - expected[i]) > kEps)
                QFAIL(qPrintable(
                    QStringLiteral("value %1: %2, expected %3").arg(i).arg(got[i]).arg(expected[i])));
        }
    }

    // The slam column is the direction already stamped: 1 like, -1 pass, 0 none. Slamming needs
    // more than 110 points, but lifting waits until the card is back between 96 and 94, so a
    // finger trembling at the threshold does not slam again and again.
    void slam_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("slam");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("animate");
        QTest::addColumn<double>("hapticDelay");
        QTest::addColumn<int>("resetMs");
        QTest::newRow("110: nothing yet") << 110.0 << 0 << false << "none" << 0 << false << 0.0 << 0;
        QTest::newRow("111 slams a like") << 111.0 << 0 << false << "slam" << 1 << true << 0.11 << 0;
        QTest::newRow("-111 slams a pass") << -111.0 << 0 << false << "slam" << -1 << true << 0.11 << 0;
        QTest::newRow("further out: already slammed")
            << 130.0 << 1 << false << "none" << 0 << false << 0.0 << 0;
        QTest::newRow("back to 96 keeps it") << 96.0 << 1 << false << "none" << 0 << false << 0.0 << 0;
        QTest::newRow("back to 94 lifts it") << 94.0 << 1 << false << "reset" << 0 << false << 0.0 << 150;
        // A fast drag can jump from one side to the other between two events, so the new side
        // slams directly without a reset in between.
        QTest::newRow("+120 straight to -120 slams again")
            << -120.0 << 1 << false << "slam" << -1 << true << 0.11 << 0;
        QTest::newRow("crossing over short of the other threshold lifts it")
            << -50.0 << 1 << false << "reset" << 0 << false << 0.0 << 150;
        // Without the run there is no landing to wait for, so the haptic's delay falls from 0.11
        // to 0.
        QTest::newRow("Reduce Motion: no run, the haptic at once")
            << 111.0 << 0 << true << "slam" << 1 << false << 0.0 << 0;
        QTest::newRow("Reduce Motion: the kit's reduced fade")
            << 0.0 << -1 << true << "reset" << 0 << false << 0.0 << 200;
    }
    void slam()
    {
        QFETCH(double, points);
        QFETCH(int, slam);
        QFETCH(bool, reduceMotion);
        QFETCH(QString, kind);
        QFETCH(int, direction);
        QFETCH(bool, animate);
        QFETCH(double, hapticDelay);
        QFETCH(int, resetMs);
        const SlamStep step = slamStep(q(points), slam, reduceMotion);
        // The kind's integer value is the index, so the names must stand in the enumerators'
        // order.
        const char *names[] = { "none", "slam", "reset" };
        QCOMPARE(QString::fromLatin1(names[int(step.kind)]), kind);
        QCOMPARE(step.direction, direction);
        QCOMPARE(step.animate, animate);
        QCOMPARE(step.hapticDelay, hapticDelay);
        QCOMPARE(step.resetMs, resetMs);
    }

    // The tilt of 5.5 is added with the same sign on both sides, giving -8.5 for a like and 19.5
    // for a pass; Reduce Motion drops it.
    void stampAngles_data()
    {
        QTest::addColumn<bool>("like");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<double>("angle");
        QTest::newRow("like, tilted") << true << false << -14.0 + 5.5;
        QTest::newRow("pass, tilted") << false << false << 14.0 + 5.5;
        QTest::newRow("like, Reduce Motion: exactly -14") << true << true << -14.0;
        QTest::newRow("pass, Reduce Motion: exactly +14") << false << true << 14.0;
    }
    void stampAngles()
    {
        QFETCH(bool, like);
        QFETCH(bool, reduceMotion);
        QFETCH(double, angle);
        QCOMPARE(stampAngle(like, 5.5, reduceMotion), angle);
    }

    void slamFrames_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<QList<double>>("expected"); // scale, drop, alpha, specks, jolt
        // The drop takes 0.12, so at 0.08 it is two thirds done. Smoothed by u²(3 - 2u) that is
        // 20/27, about 0.74, which puts the scale near 1.096 and the drop near -7.3.
        const double landed = 0.08 / 0.12;
        const double eased = landed * landed * (3 - 2 * landed);
        // The specks start at 0.11 and run for 0.42, to the end at 0.53. At 0.12 they are 0.01 in,
        // which the same smoothing turns into about 0.0017.
        const double specksU = 0.01 / 0.42;
        // Rest has specks at 1, not 0: it is a finished burst, and inkSpecks draws nothing at 1.
        QTest::newRow("before the slam: rest") << -0.01 << QList<double> { 1, 0, 1, 1, 0 };
        QTest::newRow("0: the stamp above, faint") << 0.0 << QList<double> { 1.6, -28, 0.35, 0, 0 };
        // A third of the drop has passed, smoothed to 7/27, while the fade takes just 0.08 and is
        // half done: 0.35 + 0.65 × 0.5 = 0.675.
        QTest::newRow("0.04: fading in") << 0.04
                                         << QList<double> { 1.6 - 0.68 * (1.0 / 9 * (3 - 2.0 / 3)),
                                                -28 * (1 - 7.0 / 27), 0.35 + 0.65 * 0.5, 0, 0 };
        QTest::newRow("0.08: opaque, nearly down")
            << 0.08 << QList<double> { 1.6 - 0.68 * eased, -28 * (1 - eased), 1, 0, 0 };
        QTest::newRow("0.12: landed, specks starting")
            << 0.12 << QList<double> { 0.92, 0, 1, specksU * specksU * (3 - 2 * specksU), 0 };
        QTest::newRow("0.155: the jolt's peak") << 0.155 << QList<double> { kAny, 0, 1, kAny, 3 };
        QTest::newRow("0.18: the jolt swinging back") << 0.18 << QList<double> { kAny, 0, 1, kAny, 0.25 };
        QTest::newRow("0.34: scale settled") << 0.34 << QList<double> { 1, 0, 1, kAny, 0 };
        QTest::newRow("the end: rest") << 0.53 << QList<double> { 1, 0, 1, 1, 0 };
        QTest::newRow("past the end: rest") << 2.0 << QList<double> { 1, 0, 1, 1, 0 };
    }
    void slamFrames()
    {
        QFETCH(double, t);
        QFETCH(QList<double>, expected); // kAny: not checked here
        const SlamFrame f = slamFrameAt(t);
        const QList<double> got { f.scale, f.drop, f.alpha, f.specks, f.jolt };
        for (int i = 0; i < got.size(); ++i) {
            // The unchecked entries are NaN, which is unequal even to itself, so they are found
            // with isnan and not by comparing with kAny.
            if (std::isnan(expected[i]))
                continue;
            if (std::abs(got[i] - expected[i]) > 1e-6)
                QFAIL(qPrintable(
                    QStringLiteral("track %1: %2, expected %3").arg(i).arg(got[i]).arg(expected[i])));
        }
    }

    void slamScaleSprings()
    {
        // The settle is the kit's spring: it rises past 0.92 towards 1 and is not there yet.
        const double mid = slamFrameAt(0.3).scale;
        QVERIFY2(mid > 0.95 && mid < 1.0, qPrintable(QString::number(mid)));
        // An earlier frame must be smaller, so a scale that jumped to a constant between 0.95 and
        // 1 would not pass.
        QVERIFY(slamFrameAt(0.2).scale < mid);
    }

    // The burst is cut off near both ends, so 0.0005 and 0.9995 draw nothing while 0.002 already
    // has all ten shapes.
    void specks_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("count");
        QTest::newRow("0: nothing") << 0.0 << 0;
        QTest::newRow("0.0005: nothing") << 0.0005 << 0;
        QTest::newRow("0.002: the burst") << 0.002 << 10;
        QTest::newRow("0.5: the burst") << 0.5 << 10;
        QTest::newRow("0.9995: nothing") << 0.9995 << 0;
        QTest::newRow("1: nothing") << 1.0 << 0;
        QTest::newRow("not a number: nothing") << qQNaN() << 0;
    }
    void specks()
    {
        QFETCH(double, t);
        QFETCH(int, count);
        const InkSpeckFrame frame = inkSpecks(240, 150, t, 3);
        QCOMPARE(frame.count, count);
        // Containment is checked on whole shape rectangles, not centres, so a speck may not be
        // clipped at the canvas edge.
        const QRectF canvas(0, 0, 240, 150);
        for (int i = 0; i < frame.count; ++i)
            QVERIFY2(canvas.contains(frame.shapes[i]),
                qPrintable(QStringLiteral("shape %1 leaves the canvas").arg(i)));
        if (count > 0)
            QCOMPARE(frame.opacity, 1 - t);
    }

    // The seed alone varies the pattern: repeated calls must agree so that successive frames show
    // the same burst, and a neighbouring seed must look different.
    void specksFollowTheSeed()
    {
        const InkSpeckFrame a = inkSpecks(240, 150, 0.4, 7);
        const InkSpeckFrame again = inkSpecks(240, 150, 0.4, 7);
        const InkSpeckFrame other = inkSpecks(240, 150, 0.4, 8);
        QCOMPARE(a.shapes, again.shapes);
        QVERIFY(a.shapes != other.shapes);
        // Spreading out: later in the burst the first speck is further from the centre.
        const QPointF centre(120, 75);
        // The first shape stands for the burst. Both measurements use seed 7, so they follow one
        // speck from 0.4 to 0.8.
        const auto distance
            = [&](const InkSpeckFrame &f) { return QLineF(centre, f.shapes[0].center()).length(); };
        QVERIFY(distance(inkSpecks(240, 150, 0.8, 7)) > distance(a));
    }
};

// The rules are plain functions, so the runner needs no application object.
QTEST_APPLESS_MAIN(TestSwipeDeckRules)
#include "tst_swipedeckrules.moc"
