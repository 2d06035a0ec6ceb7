// SPDX-License-Identifier: MIT
#pragma once

// Recognised lines as JSON, the form of the line fixtures that tests and tools read in place
// of a recogniser: {"lines": [{"text": "Mo", "confidence": 0.93, "box": [x, y, w, h]}, …]},
// boxes normalised with the origin at the lower left.

#include "platform/textrecognition/textrecognizer.h"

#include <QByteArray>
#include <optional>

namespace qvn {

/// The lines of a fixture, in order. A line with a missing or non-numeric confidence or box
/// number keeps it as NaN (the reader of the lines drops such lines, but counts them); a
/// missing text is empty. Nothing when the bytes are not a JSON object with a "lines" array.
[[nodiscard]] std::optional<QList<RecognizedLine>> readRecognizedLines(const QByteArray &json);

/// The lines as a fixture (indented JSON); reads back with `readRecognizedLines`.
[[nodiscard]] QByteArray writeRecognizedLines(const QList<RecognizedLine> &lines);

} // namespace qvn
