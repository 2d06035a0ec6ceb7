// SPDX-License-Identifier: MIT
// A floor's rooms for the walk maps: which features become rooms, their labels and outlines.
#include "contribute/screens/walkunits.h"

#include <QtTest>

using namespace qvn;

namespace {

// Builds small lists of map features, runs them through WalkUnits::build() and looks at which
// shapes come back and with what label and stroke. This helper makes one feature, by default with
// a closed triangle as its outline, so that a test can leave out or change just the one thing it
// is about. The two flags handed to build() are dark and parchment, in that order, and only the
// stroke tests vary them.
NavFeature feature(const QString &id, const QString &typeKey, std::optional<QString> code,
    std::optional<QString> name, bool withPolygon = true)
{
    NavFeature f;
    f.id = id;
    f.typeKey = typeKey;
    f.code = std::move(code);
    f.name = std::move(name);
    // The ring repeats its first point at the end to close the triangle.
    if (withPolygon)
        f.polygons = { NavPolygon { { { 8.5, 47.3 }, { 8.6, 47.3 }, { 8.6, 47.4 }, { 8.5, 47.3 } } } };
    return f;
}

} // namespace

class TestWalkUnits : public QObject
{
    Q_OBJECT

private slots:
    void labels_data()
    {
        QTest::addColumn<QString>("typeKey");
        QTest::addColumn<QString>("code"); // "-" for none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label"); // "-" for none
        QTest::newRow("code") << "office"
                              << "HG E 12"
                              << "Office"
                              << "HG E 12";
        QTest::newRow("no code: name") << "office"
                                       << "-"
                                       << "Library"
                                       << "Library";
        // A corridor gets no label even though it has both a code and a name.
        QTest::newRow("corridor") << "corridor"
                                  << "HG E 1"
                                  << "Hall"
                                  << "-";
        // Here the type says nothing; the form of the code alone keeps the label away.
        QTest::newRow("circulation code") << "other"
                                          << "HG E.00.1"
                                          << ""
                                          << "-";
    }
    void labels()
    {
        QFETCH(QString, typeKey);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, label);
        // "-" becomes a missing code, while the name is passed on even when empty, so the last row
        // also covers an empty name.
        const auto shapes = WalkUnits::build(
            { feature("a", typeKey, code == u"-" ? std::nullopt : std::optional(code), name) }, false, false);
        // An unlabelled feature still yields a shape; only its text is dropped.
        QCOMPARE(shapes.size(), 1);
        QCOMPARE(shapes.front().label.value_or("-"), label);
    }

    void onlyRoomsWithShapes()
    {
        NavFeature poi = feature("p", "office", "X", "Poi");
        // It has a polygon and a code like the others, so only its kind can keep it out.
        poi.kind = NavFeature::Kind::poi;
        // Of the three, "b" fails for want of a polygon and "p" for its kind, which leaves "a".
        const auto shapes = WalkUnits::build(
            { feature("a", "office", "A", {}), feature("b", "office", "B", {}, false), poi }, false, false);
        QCOMPARE(shapes.size(), 1);
        QCOMPARE(shapes.front().id, QStringLiteral("a"));
    }

    void strokes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("parchment");
        QTest::addColumn<QColor>("stroke");
        QTest::newRow("light") << false << false << QColor(201, 205, 209);
        QTest::newRow("dark") << true << false << QColor(50, 52, 56);
        QTest::newRow("parchment") << false << true << QColor(74, 42, 18);
        // Parchment in the dark has a colour of its own; neither flag simply overrides the other.
        QTest::newRow("parchment night") << true << true << QColor(217, 168, 103);
    }
    void strokes()
    {
        QFETCH(bool, dark);
        QFETCH(bool, parchment);
        QFETCH(QColor, stroke);
        QCOMPARE(
            WalkUnits::build({ feature("a", "office", "A", {}) }, dark, parchment).front().stroke, stroke);
    }
};

QTEST_MAIN(TestWalkUnits)
#include "tst_walkunits.moc"
