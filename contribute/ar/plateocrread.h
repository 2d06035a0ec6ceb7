// SPDX-License-Identifier: MIT
#pragma once

#include "platform/textrecognition/textrecognizer.h"
#include "venue/search/platereading.h"

#include <QImage>
#include <functional>
#include <memory>

namespace qvn::PlateOCR {

/// The reading of one camera image as the sensor delivers it (turned a quarter clockwise to
/// stand upright, then scaled to at most 1440 px wide): recognised with `recognizer` in German
/// then English, the building codes as custom words, lines lower than 2 % of the height
/// dropped; then `parse`. A recogniser that fails gives an empty reading. Blocks for the
/// whole recognition: any thread but the GUI's.
[[nodiscard]] Reading read(const TextRecognizer &recognizer, const QImage &cameraImage,
    const QStringList &codes, const QString &hint);

/// `read` on the global thread pool; `done` runs there with the reading.
void readInBackground(std::shared_ptr<const TextRecognizer> recognizer, QImage cameraImage, QStringList codes,
    QString hint, std::function<void(Reading)> done);

} // namespace qvn::PlateOCR
