// SPDX-License-Identifier: MIT
#pragma once

#include "platform/textrecognition/textrecognizer.h"

namespace qvn {

/// Plays fixed lines for any image: the tests' and the command-line tools' recogniser. The
/// lines are given already upright, so the orientation is not applied. Reentrant.
class FixtureTextRecognizer : public TextRecognizer
{
public:
    explicit FixtureTextRecognizer(QList<RecognizedLine> lines);

    /// The recogniser of a line fixture file (see recognizedlinesjson.h); nothing when the file
    /// cannot be read or is no fixture.
    [[nodiscard]] static std::optional<FixtureTextRecognizer> fromFile(const QString &path);

    [[nodiscard]] QList<RecognizedLine> recognize(
        const QImage &image, const TextRecognitionRequest &request) const override;
    /// No: the lines are the same for any image.
    [[nodiscard]] bool readsImage() const override { return false; }

private:
    QList<RecognizedLine> m_lines;
};

} // namespace qvn
