// SPDX-License-Identifier: MIT
// Fuzz target: bytes as a picked picture file through the size cap, the header's pixel check,
// the orientation and the decoding, then the recognition (a recogniser that sees nothing) and
// the analysis. Checks: nothing over the file cap is decoded, no decoded picture is larger than
// the pixel limit, the orientation code is 1…8, and an empty recognition reads nothing.
#include "platform/textrecognition/fixturetextrecognizer.h"
#include "timetable/pickedfile.h"
#include "timetable/timetableocrreader.h"

#include <cstdint>
#include <cstdlib>

using namespace qvn;
using namespace qvn::timetable;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (qint64(size) > kMaxScreenshotFileBytes)
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<DecodedScreenshot> decoded = decodeScreenshot(bytes);
    if (!decoded)
        return 0;
    const QImage &image = decoded->image;
    if (image.isNull() || qint64(image.width()) * image.height() > kMaxScreenshotPixels)
        abort();
    if (decoded->orientation < 1 || decoded->orientation > 8)
        abort();
    const FixtureTextRecognizer nothing({});
    const QList<TimetableOCR::Line> lines
        = TimetableOCR::recognizeLines(nothing, image, decoded->orientation, { QStringLiteral("HG") });
    const TimetableOCR::Reading reading = TimetableOCR::analyze(lines, { QStringLiteral("HG") });
    if (!lines.isEmpty() || !reading.entries.isEmpty() || reading.linesRead != 0)
        abort();
    return 0;
}
