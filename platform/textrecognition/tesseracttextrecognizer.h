// SPDX-License-Identifier: MIT
#pragma once

#include "platform/textrecognition/textrecognizer.h"

namespace qvn {

/// Text recognition with libtesseract 5: the LSTM engine (the accurate level), the system and
/// frequency dictionaries off (no language correction), the custom words as a user-words file
/// written for the call and removed after it, lines from the result iterator with confidence
/// / 100 and boxes turned to the lower-left origin. One engine object per call, so calls on
/// several threads do not share state. Models come from the system's tessdata ("deu", "eng").
class TesseractTextRecognizer : public TextRecognizer
{
public:
    /// `dataPath`: the folder of the .traineddata models; empty for the system's.
    explicit TesseractTextRecognizer(QString dataPath = {});

    [[nodiscard]] QList<RecognizedLine> recognize(
        const QImage &image, const TextRecognitionRequest &request) const override;

    /// The model names for recognition languages, in order ("de-CH", "en-US" → "deu+eng");
    /// English when none is known.
    [[nodiscard]] static QString modelNames(const QStringList &languages);

private:
    QString m_dataPath;
};

} // namespace qvn
