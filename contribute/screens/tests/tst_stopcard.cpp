// SPDX-License-Identifier: MIT
// The stop card's words: the direction line, the floor change, the lane to keep (a stop's own
// hint wins), the diagram's defaults for missing or unusable values, the rooms passed in their
// order, the stop line and the landmarks; server texts pass through as written.
#include "contribute/screens/stopcard.h"

#include <QtTest>
#include <cmath>

using namespace qvn;

namespace {

// A stop with a label and otherwise default values; each test sets just the fields it is about.
ContributeCheckpoint stop()
{
    ContributeCheckpoint cp;
    cp.label = QStringLiteral("E 12");
    return cp;
}

// The position comes before the use here, as most rows need only the position, while RoomRef
// itself takes name, use, position in that order.
RoomRef roomRef(const QString &name, std::optional<double> atM, std::optional<QString> use = std::nullopt)
{
    return { name, std::move(use), atM };
}

} // namespace

class TestStopCard : public QObject
{
    Q_OBJECT

private slots:
    // The instruction comes first, then the turn. "straight" gives no line at all, just like a
    // missing turn.
    void directionLine_data()
    {
        QTest::addColumn<QString>("instruction");
        QTest::addColumn<QString>("turn"); // empty: none
        QTest::addColumn<QString>("line"); // empty: no line
        QTest::newRow("instruction wins over a turn") << "Through the glass door"
                                                      << "left"
                                                      << "Through the glass door";
        QTest::newRow("straight, no instruction") << ""
                                                  << "straight"
                                                  << "";
        QTest::newRow("a turn") << ""
                                << "left"
                                << "then turn left";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "";
        // The text must not be used as a format string or escaped: both the tags and the "%1" have
        // to come out unchanged.
        QTest::newRow("markup stays as written") << "<b>Go</b> %1"
                                                 << ""
                                                 << "<b>Go</b> %1";
    }
    void directionLine()
    {
        QFETCH(QString, instruction);
        QFETCH(QString, turn);
        QFETCH(QString, line);
        ContributeCheckpoint cp = stop();
        cp.instruction = instruction;
        if (!turn.isEmpty())
            cp.turn = turn;
        // A missing line and an empty one look the same in this comparison.
        QCOMPARE(StopCard::directionLine(cp).value_or(QString()), line);
    }

    // Without a hint of its own the lane decides the text, and hall and line share one. A hint
    // replaces the whole sentence, so the wall is no longer mentioned in the last row.
    void laneHint_data()
    {
        QTest::addColumn<Lane>("lane");
        QTest::addColumn<QString>("hint"); // empty: none
        QTest::addColumn<QString>("text");
        QTest::newRow("left") << Lane::left << ""
                              << "Keep about 1 m from the LEFT wall";
        QTest::newRow("right") << Lane::right << ""
                               << "Keep about 1 m from the RIGHT wall";
        QTest::newRow("middle") << Lane::middle << ""
                                << "Walk down the middle";
        QTest::newRow("hall") << Lane::hall << ""
                              << "Follow the drawn line";
        QTest::newRow("line") << Lane::line << ""
                              << "Follow the drawn line";
        QTest::newRow("a hint wins") << Lane::left << "Hug the radiators"
                                     << "Hug the radiators";
    }
    void laneHint()
    {
        QFETCH(Lane, lane);
        QFETCH(QString, hint);
        QFETCH(QString, text);
        ContributeCheckpoint cp = stop();
        cp.lane = lane;
        if (!hint.isEmpty())
            cp.laneHint = hint;
        QCOMPARE(StopCard::laneHint(cp), text);
    }

    // Width and offset fall back separately, to 3.0 m and 1.0 m. Testing only whether a value is
    // present isn't enough: an optional holding NaN or an infinity does have a value, and would
    // carry it into the diagram's geometry.
    void diagramDefaults_data()
    {
        QTest::addColumn<std::optional<double>>("width");
        QTest::addColumn<std::optional<double>>("offset");
        QTest::addColumn<double>("expectedWidth");
        QTest::addColumn<double>("expectedOffset");
        QTest::newRow("given") << std::optional<double>(2.4) << std::optional<double>(0.7) << 2.4 << 0.7;
        QTest::newRow("absent") << std::optional<double>() << std::optional<double>() << 3.0 << 1.0;
        QTest::newRow("not a number")
            << std::optional<double>(qQNaN()) << std::optional<double>(qQNaN()) << 3.0 << 1.0;
        QTest::newRow("infinite") << std::optional<double>(qInf()) << std::optional<double>(-qInf()) << 3.0
                                  << 1.0;
    }
    void diagramDefaults()
    {
        QFETCH(double, expectedOffset);
        QFETCH(double, expectedWidth);
        QFETCH(std::optional<double>, width);
        QFETCH(std::optional<double>, offset);
        ContributeCheckpoint cp = stop();
        cp.corridorWidthM = width;
        cp.laneOffsetM = offset;
        QCOMPARE(StopCard::diagramWidthM(cp), expectedWidth);
        QCOMPARE(StopCard::diagramOffsetM(cp), expectedOffset);
    }

    // Both sides are merged into one list sorted by position, and the arrow tells the side: in
    // front of the name for left, after it for right.
    void passRows_data()
    {
        QTest::addColumn<std::vector<RoomRef>>("left");
        QTest::addColumn<std::vector<RoomRef>>("right");
        QTest::addColumn<QStringList>("expected"); // every row, in order
        // B has no position and comes first, then C at 5 m. A and D are both at 12 m, where the
        // left side goes before the right.
        QTest::newRow("by position, left first on a tie")
            << std::vector<RoomRef> { roomRef("A", 12), roomRef("B", std::nullopt) }
            << std::vector<RoomRef> { roomRef("C", 5), roomRef("D", 12) }
            << QStringList { "◀ B", "C ▶", "◀ A", "D ▶" };
        QTest::newRow("a use in lower case")
            << std::vector<RoomRef> { roomRef("E 10", 1, QStringLiteral("Office")) }
            << std::vector<RoomRef> { roomRef("E 11", 2, QStringLiteral("Lab")) }
            << QStringList { "◀ E 10 (office)", "E 11 (lab) ▶" };
        // NaN compares false with every number, so sorting on it directly has no defined order.
        // Taken as 0, N comes before C at 1 m and A at 3 m.
        QTest::newRow("an unusable position counts as 0")
            << std::vector<RoomRef> { roomRef("A", 3), roomRef("N", qQNaN()) }
            << std::vector<RoomRef> { roomRef("C", 1) } << QStringList { "◀ N", "C ▶", "◀ A" };
        QTest::newRow("none") << std::vector<RoomRef> {} << std::vector<RoomRef> {} << QStringList {};
    }
    void passRows()
    {
        QFETCH(QStringList, expected);
        QFETCH(std::vector<RoomRef>, left);
        QFETCH(std::vector<RoomRef>, right);
        ContributeCheckpoint cp = stop();
        cp.leftRooms = left;
        cp.rightRooms = right;
        QStringList lines;
        for (const StopCard::PassRow &row : StopCard::passRows(cp))
            lines << StopCard::passRowText(row);
        // Comparing the finished texts in order checks the sorting, the side and the wording of a
        // row together.
        QCOMPARE(lines, expected);
    }

    // A known door wins, with the side added when there is one. Otherwise the label is used with
    // the dot's number, which is i + 1 because i counts from 0: i = 4 is dot 5.
    void stopLine_data()
    {
        QTest::addColumn<QString>("stopAt"); // empty: none
        QTest::addColumn<QString>("side");
        QTest::addColumn<qint64>("i");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("line");
        QTest::newRow("door and side") << "E 12"
                                       << "left" << qint64(4) << "E 12"
                                       << "Stop at the door \"E 12\" on your left";
        QTest::newRow("door only") << "E 12"
                                   << "" << qint64(4) << "E 12"
                                   << "Stop at the door \"E 12\"";
        QTest::newRow("dot number") << ""
                                    << "" << qint64(4) << "Library"
                                    << "Stop at Library (dot 5 on the map)";
        // Guards against filling the text in two steps: with "Stop at %1 (dot %2 on the map)",
        // chained arg() calls would put the label in first and then replace its own "%2", giving
        // "Stop at Room 1 (dot 1 on the map)".
        QTest::newRow("a label with a placeholder") << ""
                                                    << "" << qint64(0) << "Room %2"
                                                    << "Stop at Room %2 (dot 1 on the map)";
    }
    void stopLine()
    {
        QFETCH(QString, line);
        QFETCH(qint64, i);
        QFETCH(QString, label);
        QFETCH(QString, stopAt);
        QFETCH(QString, side);
        ContributeCheckpoint cp = stop();
        cp.label = label;
        cp.i = i;
        if (!stopAt.isEmpty())
            cp.stopAt = stopAt;
        if (!side.isEmpty())
            cp.stopSide = side;
        QCOMPARE(StopCard::stopLine(cp), line);
    }

    // One stop is filled step by step, so the order counts: the checks for "no line" have to run
    // before landmarks and floor change are set.
    void landmarksAndFloorChange()
    {
        ContributeCheckpoint cp = stop();
        QVERIFY(!StopCard::landmarksLine(cp));
        QVERIFY(!StopCard::floorChangeText(cp));
        cp.landmarks = { QStringLiteral("Vending machine") };
        QCOMPARE(*StopCard::landmarksLine(cp), QStringLiteral("Vending machine"));
        // Appended to the first landmark, which makes three; the line stops after two, so "Plant"
        // is left out.
        cp.landmarks << QStringLiteral("Red sofa") << QStringLiteral("Plant");
        QCOMPARE(*StopCard::landmarksLine(cp), QStringLiteral("Vending machine · Red sofa"));
        // The true becomes "up" in the sentence, and "stairs" is put in as written.
        cp.floorChange = MissionFloorChange { QStringLiteral("stairs"), true, QStringLiteral("QHV.HG.E"),
            QStringLiteral("E") };
        QCOMPARE(*StopCard::floorChangeText(cp),
            QStringLiteral("Take the stairs up to floor E, then tap as you step off"));
        QCOMPARE(StopCard::distanceText(12), QStringLiteral("12 m"));
        // The heading takes the label from stop(), which the steps above haven't changed.
        QCOMPARE(StopCard::headingText(cp), QStringLiteral("to E 12"));
    }
};

// The texts are plain strings, so a QCoreApplication is enough and no window system is needed.
QTEST_GUILESS_MAIN(TestStopCard)
#include "tst_stopcard.moc"
