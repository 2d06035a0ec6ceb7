// SPDX-License-Identifier: MIT
// The ink specks' own antialiased ellipses against QPainter's: the same pixels within the
// small differences of two ways of smoothing an edge, and nothing drawn outside the box a
// frame reports.
#include "food/inkspeckpainter.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <cmath>

using namespace qvn;

namespace {

constexpr double kScale = 3;
const QColor kInk(23, 118, 63);

QImage canvas()
{
    QImage image(int(240 * kScale), int(150 * kScale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::transparent);
    return image;
}

/// The frame as QPainter fills antialiased ellipses.
QImage referenceDrawing(const InkSpeckFrame &frame)
{
    QImage image = canvas();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(frame.opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    for (int i = 0; i < frame.count; ++i)
        painter.drawEllipse(frame.shapes[i]);
    return image;
}

int channelDifference(QRgb a, QRgb b)
{
    return std::max({ std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
        std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

} // namespace

class TestInkSpeckPainter : public QObject
{
    Q_OBJECT
private slots:
    void matchesQPaintersEllipses_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("seed");
        QTest::addColumn<bool>("apart"); // no two shapes overlap
        QTest::newRow("bunched at the start") << 0.01 << 0 << false;
        QTest::newRow("spreading") << 0.2 << 7 << true;
        QTest::newRow("half way") << 0.5 << 99 << true;
        QTest::newRow("small and faint") << 0.95 << 3 << true;
    }
    void matchesQPaintersEllipses()
    {
        QFETCH(double, t);
        QFETCH(int, seed);
        QFETCH(bool, apart);
        const InkSpeckFrame frame = inkSpecks(240, 150, t, seed);
        const QImage expected = referenceDrawing(frame);
        QImage drawn = canvas();
        {
            QPainter painter(&drawn);
            InkSpeckPainter specks;
            specks.paint(painter, frame, kInk);
        }
        const QRectF box = InkSpeckPainter::bounds(frame);
        const QRect boxPixels = QRectF(box.topLeft() * kScale, box.size() * kScale).toAlignedRect();
        int worst = 0;
        qint64 differences = 0;
        qint64 inked = 0;
        qint64 inkDrawn = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            const auto *want = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
            const auto *got = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
            for (int x = 0; x < drawn.width(); ++x) {
                if (qAlpha(got[x]) > 0)
                    QVERIFY2(
                        boxPixels.contains(x, y), qPrintable(QStringLiteral("ink at %1, %2").arg(x).arg(y)));
                if (qAlpha(want[x]) == 0 && qAlpha(got[x]) == 0)
                    continue;
                worst = std::max(worst, channelDifference(want[x], got[x]));
                differences += channelDifference(want[x], got[x]);
                inkDrawn += qAlpha(got[x]);
                ++inked;
            }
        }
        QVERIFY(inked > 0);
        // QPainter flattens each ellipse into a polygon a little inside the true edge, so
        // single edge pixels may differ by up to a sixth; on average they agree closely.
        QVERIFY2(worst <= 48, qPrintable(QStringLiteral("worst %1").arg(worst)));
        QVERIFY2(double(differences) / double(inked) <= 2.5,
            qPrintable(QStringLiteral("mean %1").arg(double(differences) / double(inked))));
        // In all, as much ink as the ellipses' true areas hold (QPainter's polygons hold up to
        // 7 % less on the smallest specks).
        double area = 0;
        for (int i = 0; i < frame.count; ++i)
            area += M_PI / 4 * frame.shapes[i].width() * frame.shapes[i].height() * kScale * kScale;
        const double inkExpected = area * frame.opacity * 255;
        if (apart) {
            QVERIFY2(std::abs(double(inkDrawn) - inkExpected) <= inkExpected * 0.03,
                qPrintable(QStringLiteral("ink %1 against %2").arg(inkDrawn).arg(inkExpected)));
        }
    }

    void drawsNothingOutsideItsLife()
    {
        QImage drawn = canvas();
        QPainter painter(&drawn);
        InkSpeckPainter specks;
        specks.paint(painter, inkSpecks(240, 150, 0.0005, 1), kInk);
        painter.end();
        QCOMPARE(InkSpeckPainter::bounds(inkSpecks(240, 150, 0.0005, 1)), QRectF());
        QCOMPARE(drawn, canvas());
    }
};

QTEST_MAIN(TestInkSpeckPainter)
#include "tst_inkspeckpainter.moc"
