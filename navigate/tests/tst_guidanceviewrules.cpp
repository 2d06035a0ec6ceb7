// SPDX-License-Identifier: MIT
// What the guidance and report views decide without a model: the one notice card, the banner's
// distance line, spoken sentence and floor chip, the heading toggle and the report sheet's spot
// texts. (Step symbols and the arrival time are the route panel's rules, tested there.)
#include "navigate/guidancerules.h"
#include "navigate/reportsheetrules.h"

#include <QTimeZone>
#include <QtTest>
#include <cmath>

using namespace qvn;

namespace {

// Stands in for the wording callback that the notice card takes. It puts the raw level id in the
// sentence, so a card title such as "Take the lift to QHV.HG.3" shows that the title is this
// callback's result. A change without a target level reads "-".
QString phrase(const GuideLevelChange &change)
{
    return QStringLiteral("Take the %1 to %2")
        .arg(change.kind, change.toLevelId.value_or(QStringLiteral("-")));
}

// Builds a session by hand with just the fields the card rules are tested on. The defaults mean no
// re-plan made, none running and none failed, so a row names only what it changes.
GuideSession session(const GuideState &state, int offRouteReroutes = 0, bool rerouting = false,
    std::optional<QString> rerouteError = std::nullopt)
{
    GuideSession s;
    s.state = state;
    s.offRouteReroutes = offRouteReroutes;
    s.rerouting = rerouting;
    s.rerouteError = std::move(rerouteError);
    return s;
}

// Takes the part after the last dot, so QHV.XX.7B becomes 7B. An id without a dot comes back
// whole.
QString levelName(const QString &id)
{
    return id == u"QHV.HG.3" ? QStringLiteral("3") : id.section(QLatin1Char('.'), -1);
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row. The
// other slots run once.
class TestGuidanceViewRules : public QObject
{
    Q_OBJECT

private slots:
    void noticeCard_data()
    {
        // The names and types here must match the QFETCH and QTEST calls in noticeCard(). An empty
        // symbol stands for "no card", and the remaining columns of such a row are not compared.
        QTest::addColumn<GuideSession>("guide");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("busy");

        // The two changes lie on either side of the point where the countdown ends: 3 m still
        // counts down, 2.9 m does not. They also differ in the flag passed last.
        const auto lift = GuideState::floorChange(
            GuideLevelChange(QStringLiteral("lift"), QStringLiteral("QHV.HG.3"), 3), true);
        const auto stairsNow = GuideState::floorChange(
            GuideLevelChange(QStringLiteral("stairs"), QStringLiteral("QHV.HG.3"), 2.9), false);
        QTest::newRow("guiding: none") << session(GuideState::guiding(true)) << ""
                                       << ""
                                       << ""
                                       << "" << false;
        QTest::newRow("arrived: none") << session(GuideState::arrived()) << ""
                                       << ""
                                       << ""
                                       << "" << false;
        // The distance is shown in rounded form: 3 m reads "In 5 m".
        QTest::newRow("lift at 3 m counts down") << session(lift) << "arrow.up.arrow.down"
                                                 << "Take the lift to QHV.HG.3"
                                                 << "In 5 m"
                                                 << "" << false;
        QTest::newRow("stairs at 2.9 m: on the new floor") << session(stairsNow) << "figure.stairs"
                                                           << "Take the stairs to QHV.HG.3"
                                                           << "Guidance continues on the new floor."
                                                           << "" << false;
        QTest::newRow("off route, one below the limit")
            << session(GuideState::offRoute(true), 2) << "arrow.triangle.turn.up.right.diamond"
            << "You're off the route"
            << "Find a new way from where you are?"
            << "Reroute" << false;
        // Differs from the row above in the state's flag, the re-plan count and the running
        // re-plan. The button keeps its label while busy.
        QTest::newRow("off route at the limit, re-plan running")
            << session(GuideState::offRoute(false), 3, true) << "arrow.triangle.turn.up.right.diamond"
            << "You're off the mapped paths"
            << "Head back to the route, or try a new way anyway."
            << "Reroute" << true;
        // The error text comes first in the message and brings its own full stop; the rule adds
        // "Showing the old route." after it.
        QTest::newRow("a failed re-plan outranks off route")
            << session(GuideState::offRoute(true), 5, false, QStringLiteral("No route between rooms."))
            << "exclamationmark.triangle"
            << "Couldn't find a new route"
            << "No route between rooms. Showing the old route."
            << "Try again" << false;
        // The same lift state gives a lift card in an earlier row, so here the error alone
        // replaces it. Busy follows the running re-plan on this card too.
        QTest::newRow("a failed re-plan outranks a floor change")
            << session(lift, 0, true, QStringLiteral("x.")) << "exclamationmark.triangle"
            << "Couldn't find a new route"
            << "x. Showing the old route."
            << "Try again" << true;
    }
    void noticeCard()
    {
        QFETCH(GuideSession, guide);
        QFETCH(QString, symbol);
        const auto card = navGuideNoticeCard(guide, phrase);
        // Must come before the card is read: QCOMPARE leaves the slot on a mismatch, so a missing
        // card fails here and is not dereferenced below.
        QCOMPARE(card.has_value(), !symbol.isEmpty());
        if (!card)
            return;
        QCOMPARE(card->systemImage, symbol);
        QTEST(card->title, "title");
        QTEST(card->message, "message");
        QTEST(card->actionTitle, "action");
        QTEST(card->busy, "busy");
    }
    // No session at all is a separate case from a session that is guiding or has arrived, which
    // the rows cover.
    void noCardWithoutGuidance() { QVERIFY(!navGuideNoticeCard(std::nullopt, phrase)); }

    void banner_data()
    {
        QTest::addColumn<std::optional<double>>("distance");
        QTest::addColumn<std::optional<QString>>("thenText");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("sentence");
        // Typed variables, because a streamed value must have exactly the column's type; a bare
        // nullopt or string literal would not be an optional QString.
        const std::optional<QString> none;
        const std::optional<QString> then = QStringLiteral("Take the lift");
        // The sentence joins the texts as they are, without changing their capitals: distance,
        // instruction, then the follow-up.
        QTest::newRow("40 m with a then") << std::optional(40.0) << then << "40 m"
                                          << "In 40 m, Turn left. Then Take the lift";
        // Under the cutoff the line reads "Now", while the sentence drops the distance and speaks
        // the bare instruction. The cutoff lies above 2.9 and no higher than 3.
        QTest::newRow("2.9 m: now") << std::optional(2.9) << none << "Now"
                                    << "Turn left";
        QTest::newRow("3 m") << std::optional(3.0) << none << "5 m"
                             << "In 5 m, Turn left";
        QTest::newRow("no distance") << std::optional<double>() << then << ""
                                     << "Turn left. Then Take the lift";
        // NaN and infinity must read like a missing distance, so neither reaches the banner or the
        // spoken sentence as a number.
        QTest::newRow("NaN distance") << std::optional(qQNaN()) << none << ""
                                      << "Turn left";
        QTest::newRow("infinite distance") << std::optional(qInf()) << none << ""
                                           << "Turn left";
    }
    void banner()
    {
        QFETCH(std::optional<double>, distance);
        QFETCH(std::optional<QString>, thenText);
        GuideInstruction instruction;
        instruction.text = QStringLiteral("Turn left");
        instruction.distanceM = distance;
        instruction.thenText = thenText;
        QTEST(navBannerDistanceLine(distance), "line");
        QTEST(navBannerSentence(instruction), "sentence");
    }

    void floorChipAndToggle()
    {
        QCOMPARE(navFloorChipText(std::nullopt, levelName), QString());
        QCOMPARE(navFloorChipText(QStringLiteral("QHV.HG.3"), levelName), QStringLiteral("Floor 3"));
        // A level name need not be a number; the chip puts "Floor" before whatever the callback
        // returns.
        QCOMPARE(navFloorChipText(QStringLiteral("QHV.XX.7B"), levelName), QStringLiteral("Floor 7B"));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(navHeadingToggle(false),
            (NavHeadingToggle { QStringLiteral("location.north.line"), false, QStringLiteral("North up") }));
        QCOMPARE(navHeadingToggle(true),
            (NavHeadingToggle {
                QStringLiteral("location.north.line.fill"), true, QStringLiteral("Map turns with you") }));
        // Off route counts as panned even with the flag false; guiding and arrived do not.
        QVERIFY(navGuidePanned(GuideState::offRoute(false)));
        QVERIFY(!navGuidePanned(GuideState::guiding(true)));
        QVERIFY(!navGuidePanned(GuideState::arrived()));
    }

    void reportTexts()
    {
        const std::optional<NavReportSegment> none;
        NavReportSegment onFloor;
        onFloor.levelId = QStringLiteral("QHV.HG.3");
        // A segment without a level means outdoors, which differs from no segment, where nothing
        // has been picked yet.
        NavReportSegment outside;
        QCOMPARE(navReportSpotDetail(none, levelName), QStringLiteral("Pick the spot on the map"));
        QCOMPARE(navReportSpotDetail(onFloor, levelName), QStringLiteral("Floor 3"));
        QCOMPARE(navReportSpotDetail(outside, levelName), QStringLiteral("Outside"));
        QCOMPARE(navReportSegmentText(none, levelName), QStringLiteral("Pick the spot on the map"));
        QCOMPARE(navReportSegmentText(onFloor, levelName),
            QStringLiteral("Floor 3 · picked on the map. Tap to pick again."));
        QCOMPARE(navReportSegmentText(outside, levelName),
            QStringLiteral("Outside · picked on the map. Tap to pick again."));
        QCOMPARE(navReportSpotTitle(NavReportPhase::guidance), QStringLiteral("Where you are on the route"));
        QCOMPARE(navReportSpotTitle(NavReportPhase::preview), QStringLiteral("The spot you tapped"));
        // The first flag selects the short label, and the second replaces the label while a report
        // is on its way. Both set together is not covered here.
        QCOMPARE(navReportSendLabel(true, false), QStringLiteral("Send"));
        QCOMPARE(navReportSendLabel(false, false), QStringLiteral("Send report"));
        QCOMPARE(navReportSendLabel(false, true), QStringLiteral("Sending…"));
        QStringList raws;
        for (const auto &row : navReportReasonRows())
            raws << row.raw;
        // Compares the order as well as the contents, so moving, adding or renaming a reason row
        // means changing this list.
        QCOMPARE(raws,
            QStringList({ "not_possible", "locked_door", "badge_only", "stairs_only", "construction",
                "wrong_way", "other" }));
        QCOMPARE(navReportReasonFromRaw(QStringLiteral("locked_door")), RouteReportReason::lockedDoor);
        // The lookup is case-sensitive, and an unknown text gives no reason instead of falling
        // back to "other".
        QVERIFY(!navReportReasonFromRaw(QStringLiteral("LOCKED_DOOR")));
        QCOMPARE(navReportReasonRaw(RouteReportReason::wrongWay), QStringLiteral("wrong_way"));
        QCOMPARE(navReportReasonRaw(std::nullopt), QString());
    }
};

// Runs on a core application without a GUI, which is enough because the rules tested are plain
// functions returning values and texts.
QTEST_GUILESS_MAIN(TestGuidanceViewRules)
#include "tst_guidanceviewrules.moc"
