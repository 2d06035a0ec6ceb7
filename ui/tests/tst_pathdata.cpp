// SPDX-License-Identifier: MIT
// The path-data parser on a table of texts, the pin paths and their fit into rectangles.
#include "ui/pathdata.h"
#include "ui/pinpaths.h"

#include <QtTest>

using namespace qvn;

namespace {

// "M1,2 L3,4 C1,2,3,4,5,6": one word per element of the path.
QString describe(const QPainterPath &path)
{
    // Coordinates print with up to ten significant digits, so the texts in the table can stay
    // short: 0.5 prints as "0.5" and 16 as "16".
    QStringList words;
    auto n = [](qreal v) { return QString::number(v, 'g', 10); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            words << QLatin1Char('M') + n(e.x) + QLatin1Char(',') + n(e.y);
            break;
        case QPainterPath::LineToElement:
            words << QLatin1Char('L') + n(e.x) + QLatin1Char(',') + n(e.y);
            break;
        case QPainterPath::CurveToElement: {
            // Qt stores a cubic as one CurveToElement holding the first control point, followed by
            // two data elements with the second control point and the end point. Both are read
            // ahead here, and skipping them afterwards keeps the loop from visiting them as
            // elements of their own.
            const auto c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            words << QStringLiteral("C%1,%2,%3,%4,%5,%6")
                         .arg(n(e.x), n(e.y), n(c2.x), n(c2.y), n(end.x), n(end.y));
            i += 2;
            break;
        }
        // A data element that no curve has consumed shows up as "?", so a malformed path fails the
        // text comparison instead of passing unnoticed.
        case QPainterPath::CurveToDataElement:
            words << QStringLiteral("?");
            break;
        }
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

// Checks run from text to path to rectangle. The table fixes what the parser builds and what it
// counts as lost, the pin data is then held to the same parser, and the last tests look at the
// fill and at the transform that places the mark.
class TestPathData : public QObject
{
    Q_OBJECT

private slots:
    // A row gives the text, the path in the notation of describe(), the tokens that could not be
    // read, and the numbers that were read but never became part of a point.
    void parses_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("dropped");
        QTest::addColumn<int>("ignored");

        QTest::newRow("move and implicit line pairs") << "M1,2 L3,4 5,6"
                                                      << "M1,2 L3,4 L5,6" << 0 << 0;
        // Pairs after the first one of an M become lines. The 5 has no partner, so it draws
        // nothing and counts as one ignored number.
        QTest::newRow("move continues with lines") << "M1 2 3 4 5"
                                                   << "M1,2 L3,4" << 0 << 1;
        QTest::newRow("curve, trailing number") << "M0,0 C1,2 3,4 5,6 7"
                                                << "M0,0 C1,2,3,4,5,6" << 0 << 1;
        QTest::newRow("two curves in one command") << "M0,0 C1,1 2,2 3,3 4,4 5,5 6,6"
                                                   << "M0,0 C1,1,2,2,3,3 C4,4,5,5,6,6" << 0 << 0;
        // "L10-5" is a single token and no number, so it is dropped whole, the command letter
        // included.
        QTest::newRow("minus never separates") << "M0,0 L10-5"
                                               << "M0,0" << 1 << 0;
        QTest::newRow("negative numbers") << "M-1,-2.5 L+3,.5"
                                          << "M-1,-2.5 L3,0.5" << 0 << 0;
        // "m1" and "l3" are dropped, which leaves 2 and 4 without any command in force: two
        // dropped tokens and two ignored numbers.
        QTest::newRow("relative commands unknown") << "m1,2 l3,4"
                                                   << "" << 2 << 2;
        // A dropped token leaves the earlier command in force. H5, V5 and A1 go, and the remaining
        // 1 0 0 1 2 2 continue the M as lines to 1,0 and 0,1 and 2,2.
        QTest::newRow("H V S Q T A unknown") << "M0,0 H5 V5 A1,1 0 0 1 2,2"
                                             << "M0,0 L1,0 L0,1 L2,2" << 3 << 0;
        QTest::newRow("numbers before any command") << "1 2 M3,4"
                                                    << "M3,4" << 0 << 2;
        QTest::newRow("exponent") << "M1e1,0"
                                  << "M10,0" << 0 << 0;
        QTest::newRow("hex float as strtod reads it") << "M0x10,1"
                                                      << "M16,1" << 0 << 0;
        // "2z" is dropped, so the 30 that L had already taken is left without a partner and counts
        // as ignored.
        QTest::newRow("letter glued to number") << "M0,0 L30,2z"
                                                << "M0,0" << 1 << 1;
        // Z adds the closing line back to 0,0 and takes no numbers, so 5 and 6 are lost until the
        // next M.
        QTest::newRow("numbers after Z discarded") << "M0,0 L1,0 Z 5 6 M1,1"
                                                   << "M0,0 L1,0 L0,0 M1,1" << 0 << 2;
        QTest::newRow("separators tab and line feed") << "M1,2\tL3\n4"
                                                      << "M1,2 L3,4" << 0 << 0;
        // A line feed alone separates, but CR LF does not. "2\r\n3" stays one token and is
        // dropped, and the 1 before it then pairs with the 4 after it.
        QTest::newRow("CR LF joins the token") << "M0,0 L1,2\r\n3,4"
                                               << "M0,0 L1,4" << 1 << 0;
        QTest::newRow("combining mark makes no command")
            << QString::fromUtf8("M0,0 M\u03015,6") << "M0,0" << 1 << 1;
        // The lone M stays in force while "inf" is dropped, so 1 and 2 form the move and 3 is left
        // over.
        QTest::newRow("infinity dropped") << "M inf,1 2,3"
                                          << "M1,2" << 1 << 1;
        // The first move is lost together with its number, and the 0 stays unpaired. The line then
        // starts an empty path, for which QPainterPath supplies a move to the origin.
        QTest::newRow("overflow dropped") << "M1e999,0 L1,1"
                                          << "M0,0 L1,1" << 1 << 1;
        // 1e200 fits a double, unlike 1e999 in the row above, yet it is refused as a coordinate
        // too.
        QTest::newRow("too large for a drawing") << "M1e200,0"
                                                 << "" << 1 << 1;
        QTest::newRow("not ASCII digits") << QString::fromUtf8("M\u0661,\u0662") << "" << 2 << 0;
        QTest::newRow("empty text") << ""
                                    << "" << 0 << 0;
        QTest::newRow("command without numbers") << "M1,2 L"
                                                 << "M1,2" << 0 << 0;
        QTest::newRow("only separators") << " ,\t\n"
                                         << "" << 0 << 0;
        QTest::newRow("line without move starts at origin") << "L3,4"
                                                            << "M0,0 L3,4" << 0 << 0;
    }

    // Both entry points are run on each row, so the plain parser cannot drift away from the one
    // that reports counts.
    void parses()
    {
        QFETCH(QString, data);
        QFETCH(QString, expected);
        QFETCH(int, dropped);
        QFETCH(int, ignored);
        const PathDataResult result = parsePathDataChecked(data);
        QCOMPARE(describe(result.path), expected);
        QCOMPARE(result.droppedTokens, dropped);
        QCOMPARE(result.ignoredNumbers, ignored);
        QCOMPARE(describe(parsePathData(data)), expected);
    }

    void hostileTextsNeverCrash()
    {
        // Long and odd inputs: the parser must return, with a path or none.
        const QString longNumbers = QStringLiteral("M") + QString(QStringLiteral("0,0,1,1,")).repeated(12500);
        // 12500 repeats of four numbers make 25000 points, one element each. The points alternate
        // between 0,0 and 1,1 because QPainterPath::lineTo adds nothing when the target equals the
        // current position.
        QCOMPARE(parsePathDataChecked(longNumbers).path.elementCount(), 25000);
        QVERIFY(parsePathData(QString(100000, QLatin1Char('C'))).isEmpty());
        QString nul = QStringLiteral("M1,2 L3");
        nul.append(QChar(0));
        nul.append(QStringLiteral("4,5"));
        // The null character does not end the text or separate numbers. It spoils the token
        // "L3...4", and the 5 that follows has no partner, so only the move remains.
        QCOMPARE(describe(parsePathData(nul)), QStringLiteral("M1,2"));
        QVERIFY(parsePathData(QString::fromUtf8("M\xF0\x9F\x98\x80,1 Z Z Z")).elementCount() <= 2);
    }

    void pinPathsAreClean()
    {
        // The data text is passed as the failure message, which tells which of the three paths was
        // not read completely.
        for (const char *data : { PinPaths::kOutlineData, PinPaths::kLettersData, PinPaths::kLightData })
            QVERIFY2(parsePathDataChecked(QString::fromLatin1(data)).clean(), data);
        const QRectF outline = PinPaths::outline().boundingRect();
        QCOMPARE(outline.top(), 2.0);
        QCOMPARE(outline.bottom(), 30.0);
        // The sides get a tolerance while top and bottom are compared as exact values. The outline
        // is centred on x = 16, the middle of the 32 unit square.
        QVERIFY(qAbs(outline.left() - 5) < 0.01 && qAbs(outline.right() - 27) < 0.01);
        // The letters sit in their boxes inside the head.
        const QRectF letters = PinPaths::letters().boundingRect();
        QVERIFY(qAbs(letters.left() - 9.55) < 1e-9 && qAbs(letters.right() - 22.45) < 1e-9);
        QVERIFY(qAbs(letters.top() - 9.848) < 1e-9 && qAbs(letters.bottom() - 15.352) < 1e-9);
        // The sum holds only if the letters are appended as they are, with no elements merged or
        // dropped.
        QCOMPARE(PinPaths::withLetters().elementCount(),
            PinPaths::outline().elementCount() + PinPaths::letters().elementCount());
    }

    void lettersAreHoles_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("filled");
        QTest::newRow("H stem") << QPointF(14.5, 12) << false;
        QTest::newRow("H bar") << QPointF(15.8, 12.6) << false;
        QTest::newRow("between H stems above the bar") << QPointF(15.8, 10.5) << true;
        QTest::newRow("Q ring") << QPointF(9.9, 12.6) << false;
        QTest::newRow("Q counter") << QPointF(11.35, 12.9) << true;
        QTest::newRow("V arm") << QPointF(19.3, 10.5) << false;
        QTest::newRow("inside the V") << QPointF(20.47, 10.5) << true;
        QTest::newRow("pin body") << QPointF(16, 22) << true;
        QTest::newRow("outside the pin") << QPointF(3, 3) << false;
    }

    void lettersAreHoles()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, filled);
        // A 32 x 32 rectangle at the origin gives scale 1 and no shift, so the points in the table
        // can be written in the units of the path data.
        const QPainterPath pin = PinPaths::fitted(PinPaths::withLetters(), QRectF(0, 0, 32, 32), 0);
        // The holes depend on this rule: a point in a letter is enclosed twice and stays empty,
        // while the counter of the Q is enclosed three times and is filled again.
        QCOMPARE(pin.fillRule(), Qt::OddEvenFill);
        QCOMPARE(pin.contains(point), filled);
    }

    void fitsIntoRectangles()
    {
        // 64 x 100: scale 2, the square spans x 0...64 and y 18...82, the tip lands at (32, 78).
        const QTransform t = PinPaths::fit(QRectF(0, 0, 64, 100), 0);
        // The shorter side sets the scale, 64 / 32 = 2. The spare height of 100 - 64 = 36 is split
        // evenly, which puts the top of the square at 18.
        QCOMPARE(t.map(QPointF(0, 0)), QPointF(0, 18));
        QCOMPARE(t.map(QPointF(32, 32)), QPointF(64, 82));
        QCOMPARE(t.map(QPointF(16, 30)), QPointF(32, 78));
        const QTransform shifted = PinPaths::fit(QRectF(0, 0, 64, 100), 1);
        // The last argument is an offset in path units that is scaled along with the mark: 1 at
        // scale 2 moves the tip by 2 in both directions, from (32, 78) to (34, 80).
        QCOMPARE(shifted.map(QPointF(16, 30)), QPointF(34, 80));
        QCOMPARE(PinPaths::fit(QRectF(10, 20, 32, 32), -1).map(QPointF(0, 0)), QPointF(9, 19));
        // A rectangle without area collapses the mark onto its centre.
        const QRectF collapsed = PinPaths::fitted(PinPaths::outline(), QRectF(5, 5, 0, 40), 0).boundingRect();
        QCOMPARE(collapsed.size(), QSizeF(0, 0));
        // The width of 0 gives scale 0, so every point lands on the centre: x = 5 and y = 5 + 40 /
        // 2 = 25.
        QCOMPARE(collapsed.topLeft(), QPointF(5, 25));
    }
};

QTEST_GUILESS_MAIN(TestPathData)
#include "tst_pathdata.moc"
