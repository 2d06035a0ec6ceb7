// SPDX-License-Identifier: MIT
#include "platform/textrecognition/fixturetextrecognizer.h"

#include "platform/textrecognition/recognizedlinesjson.h"

#include <QFile>

namespace qvn {

// Returns the same stored lines for every image, given directly or loaded by fromFile, which
// passes the file's bytes to readRecognizedLines.
FixtureTextRecognizer::FixtureTextRecognizer(QList<RecognizedLine> lines)
    : m_lines(std::move(lines))
{
}

std::optional<FixtureTextRecognizer> FixtureTextRecognizer::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QList<RecognizedLine>> lines = readRecognizedLines(file.readAll());
    // Only a malformed fixture ends here; one with an empty "lines" array gives a recogniser that
    // finds no text.
    if (!lines)
        return std::nullopt;
    return FixtureTextRecognizer(std::move(*lines));
}

QList<RecognizedLine> FixtureTextRecognizer::recognize(const QImage &, const TextRecognitionRequest &) const
{
    return m_lines;
}

} // namespace qvn
