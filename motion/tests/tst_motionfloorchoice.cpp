// SPDX-License-Identifier: MIT
// The setup form's choices on a small venue: floors top first with the start and target
// floor, the lift shafts and stair cores of a floor in natural order, the nearest unit.
#include "motion/motionfloorchoice.h"

#include <QtTest>

using namespace qvn;

namespace {

// Builds a tiny venue in memory and checks which floors and units the form logic picks from it,
// without a server or a screen. The helpers make buildings, position estimates and map features
// from short arguments, so a table row can describe a whole case. The floor tests pass a building,
// an estimate and the kept choices to chooseFloors. The unit tests run the floor plan through
// unitsOf, then filtered, then preselect, each step working on the result of the one before.
VenueIndex::Level level(const QString &id, qint64 order)
{
    VenueIndex::Level l;
    l.id = id;
    // The name is the part after the last dot, so "QHV.HG.2A" becomes "2A".
    l.name = id.section(u'.', -1);
    l.verticalOrder = order;
    return l;
}

/// HG: two floors share the top order; NW: one floor; EMPTY: none.
VenueIndex::Building building(const QString &code)
{
    VenueIndex::Building b;
    b.code = code;
    // The levels are deliberately not in display order, with U1 at the end and E first, so the
    // expected order has to come from the code under test. A code other than HG or NW leaves the
    // list empty.
    if (code == u"HG")
        b.levels = { level("QHV.HG.E", 0), level("QHV.HG.1", 1), level("QHV.HG.2", 2), level("QHV.HG.2A", 2),
            level("QHV.HG.U1", -1) };
    else if (code == u"NW")
        b.levels = { level("QHV.NW.E", 0) };
    return b;
}

// Turns a table cell into an estimate: an empty text gives none, "-" gives a position whose level
// is unset, and anything else becomes the level. The default position serves the floor tests,
// whose rows vary only the level.
std::optional<FusedEstimate> estimate(const QString &levelId, double lon = 7.0, double lat = 46.0)
{
    if (levelId.isEmpty())
        return std::nullopt;
    FusedEstimate e;
    e.lon = lon;
    e.lat = lat;
    if (levelId != u"-")
        e.levelId = levelId;
    return e;
}

// Builds a feature whose geometry follows from the end of its id: "-line" gives a line, "-pt" a
// point, and any other id a polygon with one ring. All corners are the same position, so the
// middle of each shape is exactly the given one. Without a position the feature has no geometry at
// all.
NavFeature feature(const QString &id, const QString &type, std::optional<QString> code,
    std::optional<QString> name, std::optional<NavLonLat> at, NavFeature::Kind kind = NavFeature::Kind::unit)
{
    NavFeature f;
    f.id = id;
    f.kind = kind;
    f.typeKey = type;
    f.code = std::move(code);
    f.name = std::move(name);
    if (at && id.endsWith(u"-line"))
        f.line = { *at, *at };
    else if (at && id.endsWith(u"-pt"))
        f.point = at;
    else if (at)
        f.polygons = { { { *at, *at, *at } } };
    return f;
}

/// One floor with every kind of unit the data has; lifts at lon 7.0001 and 7.0003, stairs
/// at lon 7.0002 (A and b tie; b is named with its kind already) and 7.0004.
QList<NavFeature> floorPlan()
{
    // Five of these ten should survive: lift10, lift2-pt, stairsA-line, stairb and well. The lift
    // shaft, the elevator, the staircase without a position, the point of interest and the office
    // should not. The order differs from the expected label order on purpose.
    return {
        feature("lift10", "lift", QStringLiteral("10"), {}, NavLonLat { 7.0001, 46.0 }),
        feature("lift2-pt", "LIFT", QStringLiteral("2"), QStringLiteral("Main"), NavLonLat { 7.0003, 46.0 }),
        feature("shaft", "lift_shaft", QStringLiteral("S"), {}, NavLonLat { 7.0, 46.0 }),
        feature("elevator", "elevator", QStringLiteral("E"), {}, NavLonLat { 7.0, 46.0 }),
        feature("stairsA-line", "stairs", QStringLiteral("A"), {}, NavLonLat { 7.0002, 46.0 }),
        feature("stairb", "Stair", {}, QStringLiteral("stairs b"), NavLonLat { 7.0002, 46.0 }),
        feature("well", "stairwell", {}, {}, NavLonLat { 7.0004, 46.0 }),
        feature("case", "staircase", QStringLiteral("C"), {}, std::nullopt),
        feature("poi-pt", "lift", QStringLiteral("P"), {}, NavLonLat { 7.0, 46.0 }, NavFeature::Kind::poi),
        feature("room", "office", QStringLiteral("R"), {}, NavLonLat { 7.0, 46.0 }),
    };
}

// Cuts the ids down to their last part, so a failed comparison shows short floor names.
QStringList idsOf(const QList<VenueIndex::Level> &levels)
{
    QStringList ids;
    for (const auto &l : levels)
        ids << l.id.section(u'.', -1);
    return ids;
}

} // namespace

class TestMotionFloorChoice : public QObject
{
    Q_OBJECT
private slots:
    void floors_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("fused"); // "" no estimate, "-" one without a level
        QTest::addColumn<QString>("keptFrom");
        QTest::addColumn<QString>("keptTo");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // E has order 0 and becomes the start. Floors 2 and 2A share the top order, 2 is listed
        // first, and so it becomes the target.
        QTest::newRow("nothing known: ground floor up to the top") << "HG"
                                                                   << ""
                                                                   << ""
                                                                   << ""
                                                                   << "E"
                                                                   << "2";
        // The estimate wins over the kept start U1.
        QTest::newRow("the fused level") << "HG"
                                         << "QHV.HG.1"
                                         << "QHV.HG.U1"
                                         << ""
                                         << "1"
                                         << "2";
        // The start already is the first floor in the list, so the target moves on to the next
        // one, 2A, instead of repeating it.
        QTest::newRow("fused on the top floor") << "HG"
                                                << "QHV.HG.2"
                                                << ""
                                                << ""
                                                << "2"
                                                << "2A";
        // The estimate's level belongs to NW and is not among the floors of HG, so the kept start
        // counts.
        QTest::newRow("fused elsewhere: the kept start") << "HG"
                                                         << "QHV.NW.E"
                                                         << "QHV.HG.1"
                                                         << ""
                                                         << "1"
                                                         << "2";
        QTest::newRow("fused without level") << "HG"
                                             << "-"
                                             << ""
                                             << ""
                                             << "E"
                                             << "2";
        // A kept target is respected even when it equals the start; only the default target avoids
        // the start floor.
        QTest::newRow("kept target equal to start") << "HG"
                                                    << ""
                                                    << "QHV.HG.E"
                                                    << "QHV.HG.E"
                                                    << "E"
                                                    << "E";
        // Neither kept floor exists in HG, so the result is the same as with nothing known.
        QTest::newRow("kept target of another building") << "HG"
                                                         << ""
                                                         << "QHV.NW.E"
                                                         << "QHV.NW.E"
                                                         << "E"
                                                         << "2";
        // The estimate lies in HG, so NW falls back to its own floor E. With no second floor to
        // offer, the target has to be the same one.
        QTest::newRow("one floor for both") << "NW"
                                            << "QHV.HG.1"
                                            << ""
                                            << ""
                                            << "E"
                                            << "E";
        QTest::newRow("no floors") << "EMPTY"
                                   << ""
                                   << "QHV.HG.1"
                                   << "QHV.HG.2"
                                   << ""
                                   << "";
    }
    void floors()
    {
        QFETCH(QString, code);
        QFETCH(QString, fused);
        QFETCH(QString, keptFrom);
        QFETCH(QString, keptTo);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const auto floors
            = MotionFloorChoice::chooseFloors(building(code), estimate(fused), keptFrom, keptTo);
        // An empty level has an empty last part, so the row without floors can be compared in the
        // same way as the others.
        QCOMPARE(floors.fromLevel.section(u'.', -1), from);
        QCOMPARE(floors.toLevel.section(u'.', -1), to);
        // The list runs from order 2 down to -1, with 2 ahead of 2A where the orders tie.
        if (code == u"HG")
            QCOMPARE(idsOf(floors.levels), (QStringList { "2", "2A", "1", "E", "U1" }));
    }

    void unitsOfAFloor()
    {
        const auto units = MotionFloorChoice::unitsOf(floorPlan(), "QHV.HG.E");
        QStringList labels;
        for (const auto &u : units)
            labels << u.label;
        // Lifts come before stairs, and numbers sort by value, so 2 is ahead of 10. The name
        // "stairs b" does not get its kind a second time, and the unit with neither code nor name
        // is labelled with its id.
        QCOMPARE(labels, (QStringList { "Lift 2", "Lift 10", "Stairs A", "Stairs b", "Stairs well" }));
        // The code wins over the name, so the label is "Lift 2" and "Main" does not appear. The
        // type key "LIFT" shows that case does not matter.
        QCOMPARE(units.first(), (MotionCaptureUnit { "lift2-pt", "2", "QHV.HG.E", 7.0003, 46.0, "Lift 2" }));
        QCOMPARE(units.at(2).lon, 7.0002); // the middle of a line
        QVERIFY(MotionFloorChoice::unitsOf({}, "QHV.HG.E").isEmpty());
    }

    void preselect_data()
    {
        QTest::addColumn<MotionCaptureKind>("kind");
        QTest::addColumn<QString>("unitId");
        QTest::addColumn<QString>("fused");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QString>("expected");
        const auto lift = MotionCaptureKind::Lift;
        const auto stairs = MotionCaptureKind::Stairs;
        // The position is exactly that of lift2-pt, yet lift10 stays because it is still among the
        // offered units.
        QTest::newRow("a valid choice stays") << lift << "lift10"
                                              << "QHV.HG.E" << 7.0003 << "lift10";
        // 7.00029 is 0.00001 degrees from lift2-pt and 0.00019 from lift10.
        QTest::newRow("nearest lift") << lift << ""
                                      << "QHV.HG.E" << 7.00029 << "lift2-pt";
        // lift10 is not among the stairs, so the old choice is dropped and the nearest is taken:
        // 7.00039 is 0.00001 from the well at 7.0004, but 0.00019 from the pair at 7.0002.
        QTest::newRow("a kind switch: nearest stairs") << stairs << "lift10"
                                                       << "QHV.HG.E" << 7.00039 << "well";
        QTest::newRow("a tie: the first by label") << stairs << ""
                                                   << "QHV.HG.E" << 7.0002 << "stairsA-line";
        // The position matches lift10 exactly, but the estimate is on floor 1 while the units are
        // on E, so distance must not count.
        QTest::newRow("on another floor: none") << lift << ""
                                                << "QHV.HG.1" << 7.0001 << "";
        QTest::newRow("another kind off the floor: cleared") << stairs << "lift2-pt"
                                                             << "QHV.HG.1" << 7.0 << "";
        QTest::newRow("no estimate") << lift << ""
                                     << "" << 7.0 << "";
        QTest::newRow("no level") << lift << ""
                                  << "-" << 7.0 << "";
    }
    void preselect()
    {
        QFETCH(MotionCaptureKind, kind);
        QFETCH(QString, unitId);
        QFETCH(QString, fused);
        QFETCH(double, lon);
        QFETCH(QString, expected);
        // Filtering by kind comes first, which is what makes a kept unit of the other kind look
        // like one that no longer exists.
        const auto filtered
            = MotionFloorChoice::filtered(MotionFloorChoice::unitsOf(floorPlan(), "QHV.HG.E"), kind);
        QCOMPARE(
            MotionFloorChoice::preselect(filtered, unitId, estimate(fused, lon, 46.0), "QHV.HG.E"), expected);
    }
};

QTEST_GUILESS_MAIN(TestMotionFloorChoice)
#include "tst_motionfloorchoice.moc"
