// SPDX-License-Identifier: MIT
// The guidance rules without a model: route to guide path, the banner's instruction and its
// spoken form, remaining time, manual steps and their notice, the level-change phrase and
// the guidance camera's bearing.
#include "navigate/guiderules.h"

#include <QTranslator>
#include <QtTest>
#include <cmath>

using namespace qvn;
using namespace qvn::guiderules;

namespace {

// Builds one step per icon. Each text ends in ", 12 m", while the banner rows expect a bare "Step
// 1", so every instruction check also proves that the distance tail is cut off. The fourth value
// grows by 12 per step: 0, 12, 24.
std::vector<GuideStep> steps(const QList<std::optional<QString>> &icons)
{
    std::vector<GuideStep> out;
    for (int i = 0; i < icons.size(); ++i)
        out.emplace_back(QStringLiteral("Step %1, 12 m").arg(i), std::nullopt, 12.0, 12.0 * i, icons[i]);
    return out;
}

// Sets only the three fields that the position rules are tested on; the rest of the location keeps
// its defaults.
MyLocation at(MyLocation::Source source, double accuracy, double timestamp)
{
    MyLocation m;
    m.source = source;
    m.accuracyM = accuracy;
    m.timestamp = timestamp;
    return m;
}

// The four notices are compared word for word with what positionNotice returns, once plain in
// manualSteps and once in brackets in textsAskTheTranslator. A change of wording in the rules has
// to be repeated here.
const QString kNoPosition = QStringLiteral("No position yet. Tap Next step after each instruction.");
const QString kOld = QStringLiteral(
    "Your position is out of date, so tracking is paused. Tap Next step after each instruction.");
const QString kFrozen = QStringLiteral(
    "Your position is too imprecise to follow you right now. Tap Next step after each instruction.");
const QString kRough = QStringLiteral("Your position is rough here. Tap Next step after each instruction.");

// Stands in for a translation of the guidance texts: each one comes back in brackets, so a
// text that reached the screen without asking the translator shows plainly.
class BracketingTranslator final : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string tells Qt that this translator has no entry, so texts of other contexts
        // keep their source wording. Only the "GuideRules" context gets brackets, which also pins
        // that context name.
        if (qstrcmp(context, "GuideRules") != 0)
            return {};
        // The source still holds its placeholders at this point. The values are filled in
        // afterwards, which is why a finished text such as "[In 30 m, Turn left]" has them inside
        // the brackets.
        return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
    }
    // The base class reports itself empty until a translation file is loaded, and none is loaded
    // here. installTranslator returns false for an empty translator.
    bool isEmpty() const override { return false; }
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so columns, row values and QFETCH names have to
// agree in name, type and order.
class TestGuideRules : public QObject
{
    Q_OBJECT

private slots:
    void guidePathFromRoute()
    {
        RouteDTO route;
        RouteLegDTO walk;
        walk.levelId = QStringLiteral("QHV.HG.1");
        walk.kind = QStringLiteral("walk");
        // Entries are longitude first, then latitude. The one-number and the empty entry cannot
        // form a point, so two of the four survive and the point at 46.001 moves up to index 1.
        walk.coords = { { 7.0, 46.0 }, { 7.1 }, { 7.0, 46.001, 5.0 }, {} };
        RouteLegDTO empty;
        empty.kind = QStringLiteral("stairs");
        route.legs = { walk, empty };
        route.steps = { RouteStepDTO { QStringLiteral("Go"), QStringLiteral("QHV.HG.1"), 100.0, {}, 0.0 } };
        // Deliberately not the geometric length: 0.001 degrees of latitude at 111132 m per degree
        // is 111.132 m. With a tolerance of 0.01 the length check passes only if the path measures
        // its coordinates instead of copying this 111.
        route.distanceM = 111;
        const GuidePath path = makeGuidePath(route);
        QCOMPARE(path.legs().size(), size_t(2));
        QCOMPARE(path.legs()[0].coords.size(), size_t(2)); // short entries skipped, third number ignored
        QCOMPARE(path.legs()[0].coords[1].lat, 46.001);
        QVERIFY(path.legs()[1].coords.empty()); // kept without coordinates
        QCOMPARE(path.steps().size(), size_t(1));
        QCOMPARE(path.steps()[0].text, QStringLiteral("Go"));
        QVERIFY(std::abs(path.length() - 111.132) < 0.01);
    }

    void instructionAt_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("icons");
        QTest::addColumn<int>("stepIndex");
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<std::optional<QString>>("icon");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("distance");
        QTest::addColumn<std::optional<QString>>("thenText");
        const std::optional<QString> none;
        const std::optional<QString> left = QStringLiteral("turn-left");
        const std::optional<QString> straight = QStringLiteral("straight");
        const std::optional<QString> walk = QStringLiteral("walk");
        const std::optional<double> d30 = 30.0;
        // At step 0 the banner announces step 1 with its icon and the 30 m to the manoeuvre, and
        // step 2 becomes the preview.
        QTest::newRow("turn ahead, preview") << QList { straight, left, walk } << 0 << false << left
                                             << "Step 1" << d30 << std::optional(QStringLiteral("Step 2"));
        // The progress still says 30 m here, but going straight is no manoeuvre to count down to.
        // This row and the next two expect the distance to be dropped for "straight", "walk" and a
        // missing icon. No step follows step 1, so there is no preview either.
        QTest::newRow("straight: no distance") << QList { left, straight } << 0 << false << straight
                                               << "Step 1" << std::optional<double>() << none;
        QTest::newRow("walk: no distance")
            << QList { left, walk } << 0 << false << walk << "Step 1" << std::optional<double>() << none;
        QTest::newRow("no icon: no distance")
            << QList { left, none } << 0 << false << none << "Step 1" << std::optional<double>() << none;
        // With no step after the current one, the banner falls back to the current step. Its turn
        // icon stays, but the distance goes.
        QTest::newRow("last step: its own text")
            << QList { straight, left } << 1 << false << left << "Step 1" << std::optional<double>() << none;
        // Index 7 in a list of two is held to the last step, so the result equals that of the row
        // above and nothing is read past the end.
        QTest::newRow("beyond the last step")
            << QList { straight, left } << 7 << false << left << "Step 1" << std::optional<double>() << none;
        // Arrival wins over the step list: the icon and text come from the arrival itself and the
        // destination name, not from step 1.
        QTest::newRow("arrived") << QList { straight, left } << 1 << true
                                 << std::optional(QStringLiteral("arrive")) << "Arrived at HG 3.04"
                                 << std::optional<double>() << none;
    }

    void instructionAt()
    {
        QFETCH(QList<std::optional<QString>>, icons);
        QFETCH(int, stepIndex);
        QFETCH(bool, arrived);
        RouteProgress p;
        p.stepIndex = stepIndex;
        p.arrived = arrived;
        // The same 30 m goes into every row, so a row that expects no distance shows that the rule
        // left it out, not that there was none to show.
        p.distToNextManeuver = 30.0;
        const auto got = instruction(steps(icons), p, QStringLiteral("HG 3.04"));
        // Must come before the reads below: a failed QVERIFY returns from the slot, so an empty
        // optional is never dereferenced.
        QVERIFY(got);
        QTEST(got->icon, "icon");
        QTEST(got->text, "text");
        QTEST(got->distanceM, "distance");
        QTEST(got->thenText, "thenText");
        // Without steps there is no instruction, whatever the progress says. As this runs for each
        // row, it covers the arrived case too.
        QVERIFY(!instruction({}, p, QStringLiteral("x")));
    }

    void spoken_data()
    {
        QTest::addColumn<std::optional<double>>("distance");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("30 m") << std::optional(30.0) << "In 30 m, Turn left";
        // Spoken distances are coarser than the real ones: 3 m is read out as 5 m. At 2.9 m the
        // prefix goes altogether, so the cutoff lies above 2.9 and no higher than 3.
        QTest::newRow("3 m") << std::optional(3.0) << "In 5 m, Turn left";
        QTest::newRow("2.9 m") << std::optional(2.9) << "Turn left";
        QTest::newRow("none") << std::optional<double>() << "Turn left";
    }

    void spoken()
    {
        QFETCH(std::optional<double>, distance);
        GuideInstruction i;
        i.text = QStringLiteral("Turn left");
        i.distanceM = distance;
        QTEST(spokenInstruction(i), "spoken");
    }

    void remaining()
    {
        // The total time is scaled by the share of the way that is left: 300 * 150 / 600 = 75.
        QCOMPARE(remainingTime(300, 150, 600), 75.0);
        // Dividing by the real 0.5 m would give 300. With the divisor raised to 1 the result is
        // 300 * 0.5 / 1 = 150, and a path of zero length cannot cause a division by zero.
        QCOMPARE(remainingTime(300, 0.5, 0.5), 150.0); // the divisor is at least 1 m
    }

    void manualSteps_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("source"); // -1: no position
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<bool>("indoors");
        QTest::addColumn<bool>("needed");
        QTest::addColumn<QString>("notice");
        // The sources are cast to int so that they share a column with -1; manualSteps casts them
        // back.
        const int ble = int(MyLocation::Source::Ble);
        const int gps = int(MyLocation::Source::Gps);
        const int fused = int(MyLocation::Source::Fused);
        // The notice does not depend on the guidance state, so a text is expected even where no
        // manual steps are needed.
        QTest::newRow("inactive") << false << -1 << 5.0 << 0.0 << false << true << false << kNoPosition;
        QTest::newRow("no position") << true << -1 << 5.0 << 0.0 << false << true << true << kNoPosition;
        // The rough notice is the last choice, returned when no other reason applies, even for a
        // good position. Whether to show it has to be decided with needsManualSteps.
        QTest::newRow("beacon, good") << true << ble << 5.0 << 1.0 << false << true << false << kRough;
        QTest::newRow("beacon 31 s old") << true << ble << 5.0 << 31.0 << false << true << true << kOld;
        QTest::newRow("fused, vague") << true << fused << 16.0 << 1.0 << false << true << true << kRough;
        // Accuracy and age are the same as in the good beacon row, so the frozen flag alone brings
        // on manual steps and changes the notice.
        QTest::newRow("beacon, frozen") << true << ble << 5.0 << 1.0 << true << true << true << kFrozen;
        QTest::newRow("gps outdoors") << true << gps << 10.0 << 0.0 << false << false << false << kRough;
        // Differs from the row above only in having a level: a GPS position that is good enough
        // outdoors does not count inside a building.
        QTest::newRow("gps indoors") << true << gps << 10.0 << 0.0 << false << true << true << kRough;
        // At 300 s this fix is far older than the beacon that counted as out of date at 31 s, yet
        // the notice stays the rough one. The out-of-date text is not used for GPS here.
        QTest::newRow("gps, old, vague") << true << gps << 16.0 << 300.0 << false << false << true << kRough;
    }

    void manualSteps()
    {
        QFETCH(bool, active);
        QFETCH(int, source);
        QFETCH(double, accuracy);
        QFETCH(double, age);
        QFETCH(bool, frozen);
        QFETCH(bool, indoors);
        // An arbitrary clock reading; only the difference to the timestamp matters. An age of 31
        // gives a timestamp of 969.
        const double now = 1000;
        std::optional<MyLocation> position;
        if (source >= 0)
            position = at(MyLocation::Source(source), accuracy, now - age);
        const GuideState state = active ? GuideState::guiding(true) : GuideState::arrived();
        // Being indoors is expressed by having a level at all; the rule gets no separate flag for
        // it.
        const std::optional<QString> level = indoors ? std::optional(QStringLiteral("L1")) : std::nullopt;
        QTEST(needsManualSteps(state, position, frozen, level, now), "needed");
        QTEST(positionNotice(position, frozen, now), "notice");
    }

    void levelPhrase()
    {
        // Only "L3" has a display name that differs from its id, so "floor 3" in the result proves
        // that the phrase went through this function.
        auto name = [](const QString &id) { return id == u"L3" ? QStringLiteral("3") : id; };
        QCOMPARE(levelChangePhrase(GuideLevelChange(QStringLiteral("stairs"), QStringLiteral("L3"), 4), name),
            QStringLiteral("Take the stairs to floor 3"));
        // A change without a target level leads out of the building, so the phrase names the exit
        // and no floor.
        QCOMPARE(levelChangePhrase(GuideLevelChange(QStringLiteral("lift"), std::nullopt, 4), name),
            QStringLiteral("Take the lift to the exit"));
        // A kind other than a lift is worded as stairs, here "escalator". The last number also
        // differs, 0 instead of 4, without affecting the phrase.
        QCOMPARE(
            levelChangePhrase(GuideLevelChange(QStringLiteral("escalator"), QStringLiteral("L3"), 0), name),
            QStringLiteral("Take the stairs to floor 3"));
    }

    void textsAskTheTranslator_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("translated");
        BracketingTranslator translator;
        // The texts are produced while the rows are being built, so the translator is needed only
        // inside this function. The test slot itself just compares finished strings.
        QCoreApplication::installTranslator(&translator);
        RouteProgress arrived;
        arrived.arrived = true;
        GuideInstruction turn;
        turn.text = QStringLiteral("Turn left");
        turn.distanceM = 30;
        const auto level = [](const QString &id) { return id; };
        const MyLocation rough = at(MyLocation::Source::Ble, 5, 1000);
        // One step is enough, and it is needed: an empty list yields no instruction, and the
        // result is dereferenced without a check.
        QTest::newRow("arrived") << instruction(steps({ std::nullopt }), arrived, QStringLiteral("HG"))->text
                                 << "[Arrived at HG]";
        QTest::newRow("spoken") << spokenInstruction(turn) << "[In 30 m, Turn left]";
        QTest::newRow("no position") << positionNotice(std::nullopt, false, 1000) << '[' + kNoPosition + ']';
        // Timestamp 0 against a clock of 1000 makes the position 1000 s old, while the rough one
        // above has age 0 and gets past the age rule.
        QTest::newRow("out of date") << positionNotice(at(MyLocation::Source::Ble, 5, 0), false, 1000)
                                     << '[' + kOld + ']';
        QTest::newRow("frozen") << positionNotice(rough, true, 1000) << '[' + kFrozen + ']';
        QTest::newRow("rough") << positionNotice(rough, false, 1000) << '[' + kRough + ']';
        QTest::newRow("lift to a floor")
            << levelChangePhrase(GuideLevelChange(QStringLiteral("lift"), QStringLiteral("3"), 4), level)
            << "[Take the lift to floor 3]";
        QTest::newRow("stairs to the exit")
            << levelChangePhrase(GuideLevelChange(QStringLiteral("stairs"), std::nullopt, 4), level)
            << "[Take the stairs to the exit]";
        // The other slots compare with plain English, so the brackets must not outlast this
        // function; the translator is also a local object.
        QCoreApplication::removeTranslator(&translator);
    }

    void textsAskTheTranslator()
    {
        QFETCH(QString, shown);
        QTEST(shown, "translated");
    }

    void cameraBearing_data()
    {
        QTest::addColumn<bool>("northUp");
        QTest::addColumn<std::optional<double>>("heading");
        QTest::addColumn<double>("shown");
        QTest::addColumn<double>("bearing");
        // Small changes of heading are ignored so that the map does not tremble. A difference of 4
        // degrees keeps the shown bearing and one of 11 turns the map; the rows across north
        // narrow the limit to between 4 and 7.
        QTest::newRow("96 stays at 100") << false << std::optional(100.0) << 96.0 << 96.0;
        QTest::newRow("96 turns at 107") << false << std::optional(107.0) << 96.0 << 107.0;
        // The difference is taken around the circle. Plain subtraction would give 356 and swing
        // the map for a change of 4 degrees.
        QTest::newRow("359 vs 3 is 4") << false << std::optional(3.0) << 359.0 << 359.0;
        QTest::newRow("359 vs 6 turns") << false << std::optional(6.0) << 359.0 << 6.0;
        QTest::newRow("north up ignores the compass") << true << std::optional(120.0) << 0.0 << 0.0;
        // Without a heading the bearing of the route is used, the 250 that cameraBearing passes
        // in. It is 50 degrees from the shown 200, so the map turns.
        QTest::newRow("no compass: the route ahead") << false << std::optional<double>() << 200.0 << 250.0;
    }

    void cameraBearing()
    {
        QFETCH(bool, northUp);
        QFETCH(std::optional<double>, heading);
        QFETCH(double, shown);
        NavFollow current;
        current.bearing = shown;
        current.zoom = 19.5;
        current.recenterId = QUuid::createUuid();
        const QUuid fresh = QUuid::createUuid();
        const NavFollow next = nextFollow(current, followBearing(northUp, heading, 250.0), false, fresh);
        QTEST(next.bearing, "bearing");
        QCOMPARE(next.zoom, 19.5); // an existing follow keeps its zoom
        QCOMPARE(next.recenterId, current.recenterId);
        // Only a requested recentring takes the new id. In the call above the flag was false and
        // the old id had to survive.
        QCOMPARE(nextFollow(current, shown, true, fresh).recenterId, fresh);
    }

    void routeAheadInView_data()
    {
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("ahead");
        QTest::addColumn<double>("lastNorthM"); // NaN: nothing kept in view
        // NaN stands for an empty result in the last column, and in the final row it is also the
        // input distance.
        const double none = std::nan("");
        // The look-ahead would reach 40 m, but the walk on this floor ends at the stairs after 30
        // m.
        QTest::newRow("up to the stairs") << 0.0 << 40.0 << 30.0;
        QTest::newRow("as far as the camera looks") << 5.0 << 10.0 << 15.0;
        // Both points of the stairs leg coincide, yet 31 lies on it, so the path gives such a leg
        // a length of its own. At 34 the user has already reached the next floor.
        QTest::newRow("on the stairs: nothing") << 31.0 << 40.0 << none;
        QTest::newRow("the next floor") << 34.0 << 40.0 << 50.0;
        // A distance past the end is held to the end of the path, so the last point is still
        // returned.
        QTest::newRow("beyond the end") << 500.0 << 40.0 << 50.0;
        QTest::newRow("no distance") << none << 40.0 << none;
    }

    /// The guidance camera keeps the route ahead on the current floor in view: from the user's
    /// place on, no farther than it looks, never past a stairs or lift.
    void routeAheadInView()
    {
        QFETCH(double, s);
        QFETCH(double, ahead);
        QFETCH(double, lastNorthM);
        // Turns metres north of latitude 46 into a coordinate, with the same 111132 m per degree
        // that the checks below use to convert back. north(30) is about 46.00027.
        const auto north = [](double m) { return GuideCoord { 7.0, 46.0 + m / 111132.0 }; };
        const GuidePath path(
            { GuideLeg(QStringLiteral("1"), QStringLiteral("walk"), { north(0), north(30) }),
                GuideLeg(QStringLiteral("1"), QStringLiteral("stairs"), { north(30), north(30) }),
                GuideLeg(QStringLiteral("3"), QStringLiteral("walk"), { north(30), north(50) }) },
            {});
        const QList<NavLonLat> kept = routeAhead(path, s, ahead);
        // NaN is unequal even to itself, so the marker has to be tested with isnan and not by
        // comparison.
        if (std::isnan(lastNorthM)) {
            QVERIFY2(kept.isEmpty(), qPrintable(QString::number(kept.size())));
            return;
        }
        QVERIFY(!kept.isEmpty());
        QVERIFY2(std::abs((kept.last().lat - 46.0) * 111132.0 - lastNorthM) < 0.05,
            qPrintable(QString::number((kept.last().lat - 46.0) * 111132.0)));
        // The first point must be the user's own place on the path, not the start of the leg, or
        // the camera would also frame the way already walked.
        QVERIFY2(
            std::abs((kept.first().lat - 46.0) * 111132.0 - path.point(s).y) < 0.05, "starts at the user");
    }

    void cameraStarts()
    {
        const QUuid fresh = QUuid::createUuid();
        // With no follow to continue from, the bearing is taken as it is, without the small-change
        // rule, and the id is the fresh one although no recentring was asked for.
        const NavFollow f = nextFollow(std::nullopt, 42, false, fresh);
        QCOMPARE(f.bearing, 42.0);
        QCOMPARE(f.zoom, kFollowZoom);
        QCOMPARE(f.topInsetFraction, kFollowTopInset);
        QCOMPARE(f.recenterId, fresh);
        // The result is the first bearing minus the second, wrapped to the range from -180 up to
        // but not including 180: 3 - 359 = -356, plus 360 gives 4. An exact half turn therefore
        // comes out as -180.
        QCOMPARE(bearingDifference(3, 359), 4.0);
        QCOMPARE(bearingDifference(359, 3), -4.0);
        QCOMPARE(bearingDifference(180, 0), -180.0);
    }
};

// Creates a QCoreApplication without a GUI, which installing a translator needs. The moc include
// has to follow the class, because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestGuideRules)
#include "tst_guiderules.moc"
