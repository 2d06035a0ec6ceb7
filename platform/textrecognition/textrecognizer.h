// SPDX-License-Identifier: MIT
#pragma once

// Text recognition on the device: lines of text with a confidence and a box, from one bitmap.
// Nothing leaves the device. Implementations are stateless between calls and reentrant: the
// callers run `recognize` on a worker thread, several at a time if they like.

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace qvn {

/// One recognised line: the best candidate text, its confidence 0…1, and its box normalised to
/// the (upright) image with the origin at the LOWER left, as platform recognisers report it.
struct RecognizedLine
{
    QString text;
    double confidence = 0;
    QRectF box;

    friend bool operator==(const RecognizedLine &, const RecognizedLine &) = default;
};

/// What one recognition is asked for.
struct TextRecognitionRequest
{
    /// The image-property orientation code of the bitmap (1 up, 3 down, 6 right, 8 left, 2/4/5/7
    /// mirrored); any other value reads as 1. The bitmap is turned upright before recognition.
    int orientation = 1;
    /// Recognition languages, in order of preference ("de-CH", "en-US").
    QStringList languages;
    /// Words the recogniser should expect (building codes), upper case.
    QStringList customWords;
    /// Lines lower than this share of the image height are dropped.
    double minimumTextHeight = 0;
};

class TextRecognizer
{
public:
    virtual ~TextRecognizer() = default;

    /// The lines of text in `image`, in the recogniser's order. Blocks the calling thread for
    /// the whole recognition (seconds for a phone screenshot): never call it on the GUI thread.
    /// Any failure (no image, no language model) gives no lines.
    [[nodiscard]] virtual QList<RecognizedLine> recognize(
        const QImage &image, const TextRecognitionRequest &request) const = 0;

    /// Whether `recognize` looks at the image at all. A caller that would make the image only
    /// for the recogniser (draw it, turn it upright) may pass a null one when it does not.
    [[nodiscard]] virtual bool readsImage() const { return true; }
};

} // namespace qvn
