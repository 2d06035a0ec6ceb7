// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectorlabels.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace qvn;
using namespace qvn::vectormap;

namespace {

const map::MapCoordinate centre { 47.3769, 8.5417 };

map::MapCamera camera(double bearing = 0)
{
    map::MapCamera c;
    c.centre = centre;
    c.zoom = 19;
    c.bearing = bearing;
    c.viewSize = { 390, 844 };
    return c;
}

/// Metres east and north of the centre.
map::MapCoordinate at(double east, double north)
{
    return { centre.latitude + north / 111132.0,
        centre.longitude + east / (111320.0 * std::cos(centre.latitude * M_PI / 180.0)) };
}

VectorLabelSource alongLine(std::vector<map::MapCoordinate> line)
{
    VectorLabelSource s;
    s.look.text = QStringLiteral("Rämistrasse");
    s.look.font = QStringLiteral("Noto Sans Regular");
    s.look.size = 11;
    s.look.color = map::MapColor::fromRgb(0x333333);
    s.alongLine = true;
    s.line = std::move(line);
    return s;
}

} // namespace

class TestVectorLabels : public QObject
{
    Q_OBJECT

private slots:
    /// A label along a line sits on the longest segment on screen that its text fits, turned to
    /// it and upright, whichever way the line runs.
    void lineLabelsTakeTheLongestFittingSegmentUpright_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<double>("bearing");
        QTest::addColumn<double>("rotation");
        QTest::newRow("west to east") << false << 0.0 << -30.0;
        QTest::newRow("east to west") << true << 0.0 << -30.0;
        QTest::newRow("map turned 90°") << false << 90.0 << 60.0;
    }
    void lineLabelsTakeTheLongestFittingSegmentUpright()
    {
        QFETCH(bool, reversed);
        QFETCH(double, bearing);
        QFETCH(double, rotation);
        // A short kink (too short for the text), then 40 m rising at 30° from east, then 20 m.
        const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
        std::vector<map::MapCoordinate> line { at(-30, 0), at(-29, 0.5), at(-29 + 40 * c, 0.5 + 40 * s),
            at(-9 + 40 * c, 0.5 + 40 * s) };
        if (reversed)
            std::reverse(line.begin(), line.end());
        VectorLabelPictures pictures;
        const std::vector<VectorLabelSource> sources { alongLine(line) };
        const std::vector<VectorPlacedLabel> placed
            = VectorLabels::place({ &sources }, camera(bearing), pictures, 1);
        QCOMPARE(placed.size(), std::size_t(1));
        QCOMPARE_LE(std::abs(placed[0].rotation - rotation), 0.5);
        const map::MapCoordinate middle = at(-29 + 20 * c, 0.5 + 20 * s);
        QCOMPARE_LE(std::abs(placed[0].coordinate.latitude - middle.latitude), 1e-7);
        QCOMPARE_LE(std::abs(placed[0].coordinate.longitude - middle.longitude), 1e-7);
    }

    void aLineTooShortForItsTextHasNoLabel()
    {
        VectorLabelPictures pictures;
        const std::vector<VectorLabelSource> sources { alongLine({ at(0, 0), at(3, 0), at(3, 3) }) };
        QVERIFY(VectorLabels::place({ &sources }, camera(), pictures, 1).empty());
    }

    /// A room's label shows only where it fits inside the room on screen: a wide room keeps it,
    /// a narrow one (or one zoomed out) leaves it out rather than spill over its walls.
    void polygonLabelsStayInsideTheirArea_data()
    {
        QTest::addColumn<double>("width"); // metres east-west
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("shown");
        QTest::newRow("12 m room at 19") << 12.0 << 19.0 << true;
        QTest::newRow("3 m room at 19") << 3.0 << 19.0 << false;
        QTest::newRow("12 m room at 17") << 12.0 << 17.0 << false;
    }
    void polygonLabelsStayInsideTheirArea()
    {
        QFETCH(double, width);
        QFETCH(double, zoom);
        QFETCH(bool, shown);
        VectorLabelSource s;
        s.look.text = QStringLiteral("HG 1.07");
        s.look.size = 11;
        s.anchor = centre;
        const double w = width / 2;
        s.area = { at(-w, -4), at(w, -4), at(w, 4), at(-w, 4), at(-w, -4) };
        map::MapCamera c = camera();
        c.zoom = zoom;
        VectorLabelPictures pictures;
        const std::vector<VectorLabelSource> sources { s };
        QCOMPARE(VectorLabels::place({ &sources }, c, pictures, 1).size(), std::size_t(shown ? 1 : 0));
    }

    /// A picture over the map (the own position, a pin, a stairs badge) keeps its place: a room
    /// label under it yields; one beside it stays.
    void labelsYieldToMarkers_data()
    {
        QTest::addColumn<QRectF>("marker"); // view points; the label sits at the view's middle
        QTest::addColumn<bool>("shown");
        QTest::newRow("dot on the label") << QRectF(190, 412, 12, 12) << false;
        QTest::newRow("badge touching its edge") << QRectF(170, 400, 24, 20) << false;
        QTest::newRow("pin beside it") << QRectF(300, 300, 24, 30) << true;
        QTest::newRow("nothing") << QRectF() << true;
    }
    void labelsYieldToMarkers()
    {
        QFETCH(QRectF, marker);
        QFETCH(bool, shown);
        VectorLabelSource s;
        s.look.text = QStringLiteral("HG 1.07");
        s.look.size = 11;
        s.anchor = centre;
        VectorLabelPictures pictures;
        const std::vector<VectorLabelSource> sources { s };
        std::vector<QRectF> keepOut;
        if (!marker.isNull())
            keepOut.push_back(marker);
        const auto placed = VectorLabels::place({ &sources }, camera(), pictures, 1, keepOut);
        QCOMPARE(placed.size(), std::size_t(shown ? 1 : 0));
    }

    /// A room label of two lines (code, then name) shows whole where it fits inside the room,
    /// its first line alone where only that fits or where the whole would touch a marker, else
    /// not at all; what yields to a marker is reported.
    void twoLineLabelsFallBackToTheirFirstLine_data()
    {
        QTest::addColumn<double>("width"); // metres east-west, 8 m north-south
        QTest::addColumn<QRectF>("marker"); // view points; the label sits at the view's middle
        QTest::addColumn<QString>("shown"); // "" for none
        QTest::addColumn<int>("yielded");
        const QString whole = QStringLiteral("HG E.17\nLecture Hall Euler");
        QTest::newRow("wide room") << 24.0 << QRectF() << whole << 0;
        QTest::newRow("narrow room") << 14.0 << QRectF() << "HG E.17" << 0;
        QTest::newRow("too narrow") << 1.5 << QRectF() << "" << 0;
        QTest::newRow("marker on the name line") << 24.0 << QRectF(150, 431, 90, 4) << "HG E.17" << 0;
        QTest::newRow("marker on the code") << 24.0 << QRectF(190, 410, 8, 8) << "" << 1;
    }
    void twoLineLabelsFallBackToTheirFirstLine()
    {
        QFETCH(double, width);
        QFETCH(QRectF, marker);
        QFETCH(QString, shown);
        QFETCH(int, yielded);
        VectorLabelSource s;
        s.look.text = QStringLiteral("HG E.17\nLecture Hall Euler");
        s.look.size = 11;
        s.look.maxWidth = 10;
        s.anchor = centre;
        const double w = width / 2;
        s.area = { at(-w, -4), at(w, -4), at(w, 4), at(-w, 4), at(-w, -4) };
        VectorLabelPictures pictures;
        const std::vector<VectorLabelSource> sources { s };
        std::vector<QRectF> keepOut;
        if (!marker.isNull())
            keepOut.push_back(marker);
        std::vector<VectorPlacedLabel> left;
        const auto placed = VectorLabels::place({ &sources }, camera(), pictures, 1, keepOut, &left);
        QCOMPARE(placed.empty() ? QString() : placed.front().text, shown);
        QCOMPARE(int(left.size()), yielded);
        if (!placed.empty()) {
            // Two lines stand one above the other, not side by side.
            const QSizeF size = placed.front().picture.deviceIndependentSize();
            QCOMPARE(size.height() > 2 * 11, shown.contains(u'\n'));
        }
    }

    /// Labels collide: of two at the same point only the one placed first (the upper layer's,
    /// then the smaller sort key) shows, unless the later one allows overlap. Pictures are drawn
    /// once per look.
    void labelsDoNotOverlap()
    {
        VectorLabelSource a;
        a.look.text = QStringLiteral("A");
        a.anchor = centre;
        VectorLabelSource b = a;
        b.look.text = QStringLiteral("B");
        b.sortKey = -1;
        VectorLabelPictures pictures;
        const std::vector<VectorLabelSource> lower { a, b };
        std::vector<VectorPlacedLabel> placed = VectorLabels::place({ &lower }, camera(), pictures, 1);
        QCOMPARE(placed.size(), std::size_t(1));
        QCOMPARE(placed[0].text, QStringLiteral("B"));
        const std::vector<VectorLabelSource> upper { a };
        placed = VectorLabels::place({ &upper, &lower }, camera(), pictures, 1);
        QCOMPARE(placed.size(), std::size_t(1));
        QCOMPARE(placed[0].text, QStringLiteral("A"));
        a.allowOverlap = true;
        const std::vector<VectorLabelSource> both { a, b };
        QCOMPARE(VectorLabels::place({ &both }, camera(), pictures, 1).size(), std::size_t(2));
        QCOMPARE(pictures.size(), 2);
    }
};

QTEST_MAIN(TestVectorLabels)
#include "tst_vectorlabels.moc"
