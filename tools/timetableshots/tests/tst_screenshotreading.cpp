// SPDX-License-Identifier: MIT
// The sample screenshots read with Tesseract: the share of room codes back with their weekday
// and hour; turned renders read with their orientation code; the ground-truth lines give every
// entry back.
#include "core/waitfortask.h"
#include "platform/textrecognition/orientedimage.h"
#include "platform/textrecognition/tesseracttextrecognizer.h"
#include "timetable/engine/timetableocr.h"
#include "timetable/timetableocrreader.h"
#include "tools/timetableshots/samples.h"

#include <QFile>
#include <QTest>

using namespace qvn;
using namespace qvn::shots;
using namespace qvn::timetable;

namespace {

// Both the ground-truth test and the Tesseract tests build their custom words from this list, so
// they analyse with the same vocabulary.
const QStringList kCodes { QStringLiteral("HG"), QStringLiteral("NW"), QStringLiteral("FO") };

// Uses the generator's slot count and seed, so the tests see the week that the tool draws from the
// same catalogue. A file that cannot be opened gives an empty list, which initTestCase turns into
// a failure.
QList<ShotSlot> sampleWeek()
{
    QFile file(qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus/timetable/courses.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return weekFromCatalogue(file.readAll(), kSampleSlots, kSampleSeed);
}

// Counts the expected entries that have a match; surplus entries in the reading do not lower the
// result.
int found(const TimetableOCR::Reading &reading, const QList<ExpectedEntry> &expected)
{
    int n = 0;
    for (const ExpectedEntry &e : expected) {
        n += std::any_of(
            reading.entries.cbegin(), reading.entries.cend(), [&](const TimetableOCR::Entry &entry) {
                // The hour is the row in which the slot starts: a slot from 08:15 has to be read
                // as hour 8.
                return entry.room == e.room && entry.weekday == e.weekday && entry.hourRow == e.hour;
            });
    }
    return n;
}

// Blocks until the asynchronous read has finished. The recogniser is created anew for each call,
// so two readings share no recogniser object.
TimetableOCR::Reading readImage(const QImage &image, int orientation)
{
    auto recognizer = std::make_shared<TesseractTextRecognizer>();
    const auto words = TimetableOCR::customWords({}, kCodes);
    return waitForTask(TimetableOCR::read(recognizer, image, orientation, words));
}

} // namespace

class TestScreenshotReading : public QObject
{
    Q_OBJECT

private slots:
    // Guards the tests below: with an empty week they would compare zero found with zero expected
    // and pass. Qt Test skips the test functions when initTestCase fails.
    void initTestCase() { QVERIFY2(sampleWeek().size() == kSampleSlots, "the sample catalogue is missing"); }

    // Feeds the drawn lines straight to the analysis without Tesseract, so a failure here points
    // at the layout analysis or the renderer and not at text recognition.
    void groundTruthLines()
    {
        for (const Sample &sample : samples()) {
            if (!sample.options.headerRow)
                continue;
            const TimetableShot shot = renderTimetableShot(sampleWeek(), sample.options);
            QList<TimetableOCR::Line> lines;
            for (const RecognizedLine &line : shot.lines)
                lines.append({ line.text, line.confidence, line.box });
            const TimetableOCR::Reading reading
                = TimetableOCR::analyze(lines, TimetableOCR::customWords({}, kCodes));
            QCOMPARE(found(reading, shot.expected), int(shot.expected.size()));
        }
    }

    void tesseractRecovery()
    {
        // Weekday and hour need the grid's header row; the sample without one is read for its
        // room codes only, below.
        int expected = 0;
        int recovered = 0;
        for (const Sample &sample : samples()) {
            if (!sample.options.headerRow)
                continue;
            const TimetableShot shot = renderTimetableShot(sampleWeek(), sample.options);
            const int n = found(readImage(shot.image, 1), shot.expected);
            qInfo("%s: %d of %d room codes with weekday and hour", qPrintable(sample.name), n,
                int(shot.expected.size()));
            expected += int(shot.expected.size());
            recovered += n;
        }
        qInfo("recovered %d of %d (%.0f %%)", recovered, expected, 100.0 * recovered / expected);
        // Four fifths in whole numbers, over the sum of the samples and not per sample. Three
        // samples of 12 slots expect 36, so 29 pass (145 >= 144) and 28 fail (140).
        QVERIFY(recovered * 5 >= expected * 4);
    }

    void turnedRenders_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("turn"); // how the stored pixels were turned from upright
        QTest::newRow("180 degrees, code 3") << 3 << 3;
        // Code 6 asks for a quarter turn clockwise when shown, so the stored pixels have to be
        // turned the other way, which is what code 8 does. A half turn undoes itself, hence 3 with
        // 3 above.
        QTest::newRow("90 degrees, code 6") << 6 << 8;
    }
    void turnedRenders()
    {
        QFETCH(int, code);
        QFETCH(int, turn);
        const TimetableShot shot = renderTimetableShot(sampleWeek(), samples().front().options);
        // The reference is the upright reading and not the ground truth, so a word that Tesseract
        // misreads both ways does not fail a test about orientation.
        const TimetableOCR::Reading upright = readImage(shot.image, 1);
        const QImage stored = orientedImage(shot.image, turn);
        QCOMPARE(readImage(stored, code).entries, upright.entries);
    }
};

QTEST_MAIN(TestScreenshotReading)
#include "tst_screenshotreading.moc"
