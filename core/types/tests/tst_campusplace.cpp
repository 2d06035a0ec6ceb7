// SPDX-License-Identifier: MIT
#include "core/types/campusplace.h"

#include <QtTest>
#include <limits>

using namespace qvn;

namespace {

// Checks how a position becomes a campus place and how the campus box is read from text. The place
// table runs positions through campusPlace() with and without a building name and a box; the parse
// table runs texts through CampusBox::parse(). This box serves both: its south-west corner is 7.0,
// 46.0 and its north-east corner 7.5, 46.5, longitude first. Rows near its edges are written
// against these numbers, so changing them means changing the rows too.
const CampusBox kBox { 7.0, 46.0, 7.5, 46.5 };

} // namespace

class TstCampusPlace : public QObject
{
    Q_OBJECT

private slots:
    void place_data()
    {
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("lat");
        QTest::addColumn<std::optional<QString>>("building");
        QTest::addColumn<std::optional<CampusBox>>("box");
        QTest::addColumn<QString>("want");
        // These locals have exactly the column types, because QTest matches a streamed value to
        // its column by type.
        const std::optional<CampusBox> box(kBox);
        const std::optional<CampusBox> noBox;
        const std::optional<QString> none;
        const std::optional<QString> hg(QStringLiteral("HG"));
        QTest::newRow("building inside") << 7.2 << 46.2 << hg << box << "HG";
        // A building name wins over the coordinates: 9.0, 40.0 lies far outside the box and still
        // gives HG.
        QTest::newRow("building outside the box") << 9.0 << 40.0 << hg << box << "HG";
        QTest::newRow("building without a box") << 9.0 << 40.0 << hg << noBox << "HG";
        // An empty name counts as no name, so the box decides.
        QTest::newRow("empty building inside")
            << 7.2 << 46.2 << std::optional<QString>(QString()) << box << "on campus";
        QTest::newRow("inside") << 7.2 << 46.2 << none << box << "on campus";
        // Both corners belong to the box; a step of 0.0000001 beyond an edge is already away.
        QTest::newRow("on the south-west corner") << 7.0 << 46.0 << none << box << "on campus";
        QTest::newRow("on the north-east corner") << 7.5 << 46.5 << none << box << "on campus";
        QTest::newRow("just east") << 7.5000001 << 46.2 << none << box << "away";
        QTest::newRow("just south") << 7.2 << 45.9999999 << none << box << "away";
        QTest::newRow("no box") << 7.2 << 46.2 << none << noBox << "away";
        // Comparisons with NaN are false, so a check that only looks for values beyond an edge
        // would take this position as inside.
        QTest::newRow("not a number") << qQNaN() << 46.2 << none << box << "away";
        QTest::newRow("infinite") << 7.2 << std::numeric_limits<double>::infinity() << none << box << "away";
    }

    void place()
    {
        QFETCH(double, lon);
        QFETCH(double, lat);
        QFETCH(std::optional<QString>, building);
        QFETCH(std::optional<CampusBox>, box);
        QFETCH(QString, want);
        const CampusPlace got = campusPlace(lon, lat, building, box);
        // The want column holds either the building name or a fixed word for the other kinds, so a
        // wrong kind shows up as a text mismatch, such as "away" against "HG".
        switch (got.kind) {
        case CampusPlace::Kind::Building:
            QCOMPARE(got.building, want);
            break;
        case CampusPlace::Kind::OnCampus:
            QCOMPARE(QStringLiteral("on campus"), want);
            QVERIFY(got.building.isEmpty());
            break;
        case CampusPlace::Kind::Away:
            QCOMPARE(QStringLiteral("away"), want);
            QVERIFY(got.isAway());
            break;
        }
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<CampusBox>>("want");
        QTest::newRow("plain") << "7,46,7.5,46.5" << std::optional<CampusBox>(kBox);
        QTest::newRow("spaces") << " 7 , 46 ,7.5, 46.5 " << std::optional<CampusBox>(kBox);
        // Minimum and maximum may be equal; only a minimum above its maximum is refused.
        QTest::newRow("a point") << "7,46,7,46" << std::optional<CampusBox>(CampusBox { 7, 46, 7, 46 });
        QTest::newRow("three numbers") << "7,46,7.5" << std::optional<CampusBox>();
        QTest::newRow("five numbers") << "7,46,7.5,46.5,1" << std::optional<CampusBox>();
        QTest::newRow("min above max") << "7.5,46,7,46.5" << std::optional<CampusBox>();
        // Latitude ends at 90, so 91 is refused although the order of the numbers is right.
        QTest::newRow("off the globe") << "7,46,7.5,91" << std::optional<CampusBox>();
        QTest::newRow("not a number") << "7,nan,7.5,46.5" << std::optional<CampusBox>();
        QTest::newRow("infinite") << "-inf,46,7.5,46.5" << std::optional<CampusBox>();
        QTest::newRow("words") << "a,b,c,d" << std::optional<CampusBox>();
        QTest::newRow("empty") << "" << std::optional<CampusBox>();
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<CampusBox>, want);
        QCOMPARE(CampusBox::parse(text), want);
    }
};

QTEST_APPLESS_MAIN(TstCampusPlace)
#include "tst_campusplace.moc"
