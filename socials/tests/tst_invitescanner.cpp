// SPDX-License-Identifier: MIT
// The scanner on frames as a camera delivers them: turned, shrunk, noisy, two codes at once;
// each new invite handed on once with the success haptic, everything else silent.
#include "platform/feedback/recordingfeedback.h"
#include "platform/qrcode/qrencoder.h"
#include "platform/qrcode/qrframescanner.h"
#include "socials/invitescanner.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

using namespace qvn;

namespace {

// Draws grey camera frames holding QR codes of known texts, feeds them to an InviteScanner and
// checks which invite codes it emits. A data row lists frame specs in order; frame() turns a spec
// into an image through this table. One scanner sees all frames of a row, so a repeat is judged
// against what came before it, and the next frame is sent only after the reader has gone idle.
const QHash<QString, QString> kTexts = {
    { "A", "quorvane://invite?code=EMMY2345" },
    { "B", "https://qhv.example/invite/GRACE777" },
    { "wifi", "WIFI:S:Campus;T:WPA;P:secret;;" },
    { "page", "https://qhv.example/news/today" },
    { "words", "hello there" },
};

/// A 640 × 480 camera frame: "X" plain, "X/turned", "X/small", "X/noisy", or "X+Y" (two codes).
QImage frame(const QString &spec)
{
    QImage image(640, 480, QImage::Format_Grayscale8);
    image.fill(170);
    QPainter painter(&image);
    const QStringList codes = spec.section(u'/', 0, 0).split(u'+');
    // "A/turned" gives one code and "turned"; "A+B" gives two codes and an empty variant, which is
    // drawn plain.
    const QString how = spec.section(u'/', 1);
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QImage code = qrCodeImage(kTexts.value(codes[i]), how == u"small" ? 3 : 5);
        painter.save();
        // A single code is centred at x = 320, two codes at 170 and 470.
        painter.translate(codes.size() == 1 ? 320 : 170 + 300 * i, 240);
        if (how == u"turned")
            painter.rotate(35);
        // Drawing from minus half the size puts the code's middle on the origin, so the rotation
        // turns it about its centre.
        painter.drawImage(QPointF(-code.width() / 2.0, -code.height() / 2.0), code);
        painter.restore();
    }
    painter.end();
    if (how == u"noisy") {
        // The fixed seed gives the same noise on every run. The shift lies between -25 and 24, and
        // the clamp keeps a black pixel at 0 where -25 would wrap to 231.
        QRandomGenerator random(11);
        for (int y = 0; y < image.height(); ++y)
            for (uchar *p = image.scanLine(y), *end = p + image.width(); p != end; ++p)
                *p = uchar(std::clamp(int(*p) + int(random.bounded(50)) - 25, 0, 255));
    }
    return image;
}

} // namespace

class TestInviteScanner : public QObject
{
    Q_OBJECT
private slots:
    void eachNewInviteOnce_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("A, A, A: once")
            << QStringList { "A", "A/turned", "A/noisy" } << QStringList { "EMMY2345" };
        // A is expected again after B: only a repeat with no other invite in between is swallowed.
        QTest::newRow("A, B, A: three times") << QStringList { "A/small", "B/turned", "A" }
                                              << QStringList { "EMMY2345", "GRACE777", "EMMY2345" };
        QTest::newRow("no invites: silent")
            << QStringList { "wifi", "page/turned", "words/noisy" } << QStringList {};
        // Either code may be found first, so the row gives a number to expect instead of a code.
        QTest::newRow("two codes: the first found counts, once")
            << QStringList { "A+B", "A+B" } << QStringList { "count:1" };
    }
    void eachNewInviteOnce()
    {
        QFETCH(QStringList, frames);
        QFETCH(QStringList, codes);
        RecordingFeedback feedback;
        InviteScanner scanner(&feedback);
        QSignalSpy spy(&scanner, &InviteScanner::codeScanned);
        for (const QString &spec : frames) {
            scanner.submitFrame(frame(spec));
            QTRY_VERIFY(!scanner.reader().busy());
        }
        QStringList got;
        for (const auto &call : spy)
            got << call.at(0).toString();
        // For the silent row value(0) is an empty string, so it takes the exact comparison with an
        // empty list.
        if (codes.value(0).startsWith(u"count:"))
            QCOMPARE(got.size(), codes.value(0).section(u':', 1).toInt());
        else
            QCOMPARE(got, codes);
        QCOMPARE(feedback.log().size(), got.size()); // one success haptic per code, none else
    }
};

QTEST_GUILESS_MAIN(TestInviteScanner)
#include "tst_invitescanner.moc"
