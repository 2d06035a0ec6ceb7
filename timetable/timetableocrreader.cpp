// SPDX-License-Identifier: MIT
#include "timetable/timetableocrreader.h"

#include "timetable/pickedfile.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QtConcurrent>

namespace qvn::timetable {

namespace TimetableOCR {

QList<Line> recognizeLines(
    const TextRecognizer &recognizer, const QImage &image, int orientation, const QStringList &words)
{
    const TextRecognitionRequest request { orientation, recognitionLanguages(), words, kMinimumTextHeight };
    QList<Line> lines;
    // Copied one by one into the type the analysis works on; order, confidence and box stay as the
    // recogniser gave them.
    for (const RecognizedLine &line : recognizer.recognize(image, request))
        lines.append({ line.text, line.confidence, line.box });
    return lines;
}

QCoro::Task<Reading> read(
    std::shared_ptr<const TextRecognizer> recognizer, QImage image, int orientation, QStringList words)
{
    // Without a recogniser the result is an empty reading, not an error.
    if (!recognizer)
        co_return Reading {};
    // The worker gets its own copies and touches nothing in the coroutine's frame. The shared
    // pointer keeps the recogniser alive until the work ends, and copying the image only shares
    // its pixels.
    QFuture<Reading> work = QtConcurrent::run([recognizer, image, orientation, words] {
        return analyze(recognizeLines(*recognizer, image, orientation, words), words);
    });
    co_return co_await work;
}

} // namespace TimetableOCR

int orientationCode(QImageIOHandler::Transformations transformation)
{
    // The transformation is a set of flags, so it is cast to int to compare whole combinations:
    // rotate 180, for instance, is mirror and flip together. Qt's values are not the codes
    // returned here.
    switch (int(transformation)) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

std::optional<DecodedScreenshot> decodeScreenshot(const QByteArray &bytes)
{
    // QBuffer needs a non-const array; this copy shares the bytes and must outlive the reader.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The pixels stay as stored and the orientation travels beside them to the recogniser. Turning
    // the image here as well would apply it twice.
    reader.setAutoTransform(false);
    // The header's size first: a small file may announce a picture far too big to decode.
    const QSize size = reader.size();
    // Widened before multiplying, as 65536 × 65536 would overflow an int. 8000 × 5000 is exactly
    // the limit and still passes; a format that cannot tell its size is refused.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxScreenshotPixels)
        return std::nullopt;
    // Qt's own limit (128 MB) would refuse a picture below ours: allow 4 bytes a pixel up to it.
    reader.setAllocationLimit(int(kMaxScreenshotPixels * 4 / (1024 * 1024)) + 1);
    const int orientation = orientationCode(reader.transformation());
    // A valid header does not promise valid data: a truncated file fails only here.
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return DecodedScreenshot { std::move(image), orientation };
}

std::optional<DecodedScreenshot> loadScreenshotFile(const QString &path)
{
    const PickedFile file = readPickedFile(path, kMaxScreenshotFileBytes);
    // Anything but bytes means the file could not be read; the reason is dropped.
    if (const auto *bytes = std::get_if<QByteArray>(&file))
        return decodeScreenshot(*bytes);
    return std::nullopt;
}

QCoro::Task<std::optional<DecodedScreenshot>> loadScreenshotFileInBackground(QString path)
{
    QFuture<std::optional<DecodedScreenshot>> work
        = QtConcurrent::run([path] { return loadScreenshotFile(path); });
    co_return co_await work;
}

// The parameters are taken by value because the coroutine may outlive the caller's variables while
// it is suspended.
QCoro::Task<std::optional<TimetableOCR::Reading>> readScreenshot(
    std::shared_ptr<const TextRecognizer> recognizer, QByteArray bytes, QStringList words)
{
    std::optional<DecodedScreenshot> decoded = decodeScreenshot(bytes);
    if (!decoded)
        co_return std::nullopt;
    co_return co_await readScreenshot(
        std::move(recognizer), std::move(decoded->image), decoded->orientation, std::move(words));
}

QCoro::Task<std::optional<TimetableOCR::Reading>> readScreenshot(
    std::shared_ptr<const TextRecognizer> recognizer, QImage image, int orientation, QStringList words)
{
    // No image gives nothing, whereas a picture without recognised text still gives a reading, so
    // callers can tell the two apart.
    if (image.isNull())
        co_return std::nullopt;
    TimetableOCR::Reading reading
        = co_await TimetableOCR::read(std::move(recognizer), std::move(image), orientation, std::move(words));
    co_return reading;
}

} // namespace qvn::timetable
