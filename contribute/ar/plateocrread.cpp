// SPDX-License-Identifier: MIT
#include "contribute/ar/plateocrread.h"

#include "platform/textrecognition/orientedimage.h"

#include <QThreadPool>

namespace qvn::PlateOCR {

// Takes a camera picture through turning, scaling, recognition and `parse`, either in the calling
// thread or as a pool task that owns its inputs.
Reading read(const TextRecognizer &recognizer, const QImage &cameraImage, const QStringList &codes,
    const QString &hint)
{
    constexpr int kMaxWidth = 1440;
    // Turning comes before the width limit: 1920×1440 becomes 1440×1920 and is not scaled.
    QImage upright = orientedImage(cameraImage, 6);
    if (upright.width() > kMaxWidth)
        upright = upright.scaledToWidth(kMaxWidth, Qt::SmoothTransformation);
    TextRecognitionRequest request;
    // The pixels already stand upright here, so recognition must not turn them again.
    request.orientation = 1;
    request.languages = { QStringLiteral("de-CH"), QStringLiteral("en-US") };
    request.customWords = codes;
    request.minimumTextHeight = 0.02;
    QList<Line> lines;
    for (const RecognizedLine &line : recognizer.recognize(upright, request))
        lines.append(Line { line.text, line.confidence, line.box.center().x() });
    return parse(lines, codes, hint);
}

void readInBackground(std::shared_ptr<const TextRecognizer> recognizer, QImage cameraImage, QStringList codes,
    QString hint, std::function<void(Reading)> done)
{
    QThreadPool::globalInstance()->start(
        [recognizer = std::move(recognizer), image = std::move(cameraImage), codes = std::move(codes),
            hint = std::move(hint), done = std::move(done)] {
            // Without a recogniser `done` still runs, with an empty reading, so a caller waiting
            // for the end of the reading gets it.
            done(recognizer ? read(*recognizer, image, codes, hint) : Reading {});
        });
}

} // namespace qvn::PlateOCR
