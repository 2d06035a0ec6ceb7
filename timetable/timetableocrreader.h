// SPDX-License-Identifier: MIT
#pragma once

// Reading a timetable screenshot on the device: text recognition, then the grid analysis, both
// on a worker thread (QtConcurrent), awaited with QCoro so the GUI thread never waits. Nothing
// of the picture leaves the device.

#include "platform/textrecognition/textrecognizer.h"
#include "timetable/engine/timetableocr.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QImageIOHandler>
#include <memory>

namespace qvn::timetable {

namespace TimetableOCR {

/// The recogniser's lines for a screenshot: the accurate level, no language correction, the
/// languages "de-CH" and "en-US", the words as custom words, a minimum text height of 0.005.
/// Blocks for the whole recognition: call it on a worker. Never fails; a failure gives no lines.
[[nodiscard]] QList<Line> recognizeLines(
    const TextRecognizer &recognizer, const QImage &image, int orientation, const QStringList &words);

/// Recognition and analysis (with the words as building codes) on a worker thread; resumes the
/// caller on its own thread with the reading. Never fails. `recognizer` is shared with the worker.
[[nodiscard]] QCoro::Task<Reading> read(
    std::shared_ptr<const TextRecognizer> recognizer, QImage image, int orientation, QStringList words);

} // namespace TimetableOCR

/// The image-property orientation code (1…8) of a reader's transformation: none 1, mirror 2,
/// rotate 180 3, flip 4, flip and rotate 90 5, rotate 90 6, mirror and rotate 90 7, rotate 270 8.
[[nodiscard]] int orientationCode(QImageIOHandler::Transformations transformation);

/// Largest screenshot read, in pixels: a bigger one is refused from its header, before decoding.
inline constexpr qint64 kMaxScreenshotPixels = 40'000'000;

/// A decoded screenshot and the orientation code its file states.
struct DecodedScreenshot
{
    QImage image;
    int orientation = 1;
};

/// Decodes a screenshot file's bytes; nothing when they are no image or the header announces
/// more than `kMaxScreenshotPixels` (checked before anything is decoded). Any thread.
[[nodiscard]] std::optional<DecodedScreenshot> decodeScreenshot(const QByteArray &bytes);

/// The screenshot file the user picked, read (a regular file of at most 64 MB) and decoded;
/// nothing when either fails. Blocks: any thread but the GUI thread.
[[nodiscard]] std::optional<DecodedScreenshot> loadScreenshotFile(const QString &path);

/// `loadScreenshotFile` on a worker thread; resumes on the caller's thread.
[[nodiscard]] QCoro::Task<std::optional<DecodedScreenshot>> loadScreenshotFileInBackground(QString path);

/// The reading of a screenshot file's bytes, in the orientation the file states; nothing when
/// the bytes are no image, the image is larger than `kMaxScreenshotPixels`, or it cannot be
/// decoded.
[[nodiscard]] QCoro::Task<std::optional<TimetableOCR::Reading>> readScreenshot(
    std::shared_ptr<const TextRecognizer> recognizer, QByteArray bytes, QStringList words);

/// The reading of a decoded screenshot with its orientation code; nothing for a null image.
[[nodiscard]] QCoro::Task<std::optional<TimetableOCR::Reading>> readScreenshot(
    std::shared_ptr<const TextRecognizer> recognizer, QImage image, int orientation, QStringList words);

} // namespace qvn::timetable
