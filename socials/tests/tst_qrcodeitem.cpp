// SPDX-License-Identifier: MIT
// The painted QR code: at any item size it reads back as its text and has only pure black and
// pure white pixels (whole pixels per module, nothing smoothed); a text that cannot be a code
// is not valid and paints nothing.
#include "platform/qrcode/qrreader.h"
#include "socials/qrcodeitem.h"

#include <QPainter>
#include <QtTest>

using namespace qvn;

namespace {

QImage painted(QrCodeItem &item, int side)
{
    item.setSize(QSizeF(side, side));
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(0x80, 0x80, 0x80)); // grey outside the code: left where nothing is drawn
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

} // namespace

class TestQrCodeItem : public QObject
{
    Q_OBJECT
private slots:
    void drawsSharpReadableCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("side");
        QTest::newRow("short, 220") << QStringLiteral("quorvane://invite?code=ab12") << 220;
        QTest::newRow("short, odd 97") << QStringLiteral("quorvane://invite?code=ab12") << 97;
        QTest::newRow("long link, 333")
            << QStringLiteral("https://quorvane.example/invite/") + QString(160, u'x') << 333;
    }
    void drawsSharpReadableCodes()
    {
        QFETCH(QString, text);
        QFETCH(int, side);
        QrCodeItem item;
        item.setText(text);
        QVERIFY(item.valid());
        const QImage image = painted(item, side);
        const QList<QrReading> read = readQrCodes(image);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().text, text);
        // Inside the code's square every pixel is black or white.
        const int module = side / item.modules();
        const int drawn = module * item.modules();
        const int left = qRound((side - drawn) / 2.0); // centred on whole pixels
        QVERIFY(module >= 1);
        for (int y = left; y < left + drawn; ++y) {
            for (int x = left; x < left + drawn; ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (pixel != qRgb(0, 0, 0) && pixel != qRgb(255, 255, 255))
                    QFAIL(qPrintable(QStringLiteral("grey at %1,%2").arg(x).arg(y)));
            }
        }
    }

    void invalidTextPaintsNothing()
    {
        QrCodeItem item;
        QSignalSpy valid(&item, &QrCodeItem::validChanged);
        item.setText(QString(4000, u'x')); // more than a QR code holds
        QVERIFY(!item.valid());
        QCOMPARE(item.modules(), 0);
        QCOMPARE(valid.count(), 0); // it never was valid
        const QImage image = painted(item, 100);
        QCOMPARE(image.pixel(50, 50), qRgb(0x80, 0x80, 0x80));
        item.setText(QStringLiteral("ok"));
        QVERIFY(item.valid());
        QCOMPARE(valid.count(), 1);
    }
};

QTEST_MAIN(TestQrCodeItem)
#include "tst_qrcodeitem.moc"
