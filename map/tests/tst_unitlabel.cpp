// SPDX-License-Identifier: MIT
// The text a room shows on the floor plan.
#include "map/unitlabel.h"

#include <QtTest>

using namespace qvn;

// Feeds rooms of different types, codes and names to unitLabel and compares the text that comes
// back. The data function spells an absent value as a dash, and the test turns it into an empty
// optional for the inputs and the expected label alike, so "no label" is told apart from an empty
// string.
class TestUnitLabel : public QObject
{
    Q_OBJECT

private slots:
    void codeThenName_data()
    {
        QTest::addColumn<QString>("typeKey");
        QTest::addColumn<QString>("code"); // "-" for none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label"); // "-" for no label
        QTest::newRow("code and name") << "lecture"
                                       << "HG E.17"
                                       << "Lecture Hall Euler"
                                       << "HG E.17\nLecture Hall Euler";
        QTest::newRow("code only") << "seminar"
                                   << "HG 1.07"
                                   << "-"
                                   << "HG 1.07";
        // The comparison ignores case, and the code's own spelling is the one kept.
        QTest::newRow("name repeats the code") << "office"
                                               << "HG 1.07"
                                               << "hg 1.07"
                                               << "HG 1.07";
        // Outer spaces go and inner runs shrink to one, so " HG  1.07 " becomes "HG 1.07". A name
        // of spaces alone counts as no name and adds no second line.
        QTest::newRow("blank name") << "office"
                                    << " HG  1.07 "
                                    << "  "
                                    << "HG 1.07";
        QTest::newRow("name only") << "food"
                                   << "-"
                                   << "Café  Lindenhof"
                                   << "Café Lindenhof";
        QTest::newRow("neither") << "office"
                                 << "-"
                                 << "-"
                                 << "-";
        // From here on the type decides: these rooms get no label even when they have a code, a
        // name or both.
        QTest::newRow("corridor") << "corridor"
                                  << "HG 1.00"
                                  << "Corridor"
                                  << "-";
        QTest::newRow("other") << "other"
                               << "HG 1.99"
                               << "Named"
                               << "-";
        QTest::newRow("stairs") << "stairs"
                                << "-"
                                << "Stairs West"
                                << "-";
        QTest::newRow("lift") << "lift"
                              << "HG L1"
                              << "Lift A"
                              << "-";
    }
    void codeThenName()
    {
        QFETCH(QString, typeKey);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, label);
        // The explicit optional gives both branches of the conditional a common type.
        const auto given
            = [](const QString &v) { return v == u"-" ? std::nullopt : std::optional<QString>(v); };
        NavFeature f;
        f.kind = NavFeature::Kind::unit;
        f.typeKey = typeKey;
        f.code = given(code);
        f.name = given(name);
        QCOMPARE(unitLabel(f), given(label));
    }
};

QTEST_GUILESS_MAIN(TestUnitLabel)
#include "tst_unitlabel.moc"
