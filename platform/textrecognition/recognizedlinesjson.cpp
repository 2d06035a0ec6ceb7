// SPDX-License-Identifier: MIT
#include "platform/textrecognition/recognizedlinesjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

namespace qvn {

namespace {

// Converts recognised lines to and from a JSON object with a "lines" array. Reading is strict
// about that outer shape but lenient inside it: a missing or non-numeric number becomes NaN
// through numberOf, so a gap stays distinct from a real 0.
double numberOf(const QJsonValue &value)
{
    return value.isDouble() ? value.toDouble() : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

std::optional<QList<RecognizedLine>> readRecognizedLines(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue lines = document.object().value(QStringLiteral("lines"));
    if (!lines.isArray())
        return std::nullopt;
    QList<RecognizedLine> out;
    // No entry is dropped: one that is not an object still gives a line, with empty text and NaN
    // numbers.
    for (const QJsonValue &value : lines.toArray()) {
        const QJsonObject object = value.toObject();
        const QJsonArray box = object.value(QStringLiteral("box")).toArray();
        // at() past the end gives undefined, so a box of [1, 2] reads as x 1, y 2 and NaN for
        // width and height.
        out.append({ object.value(QStringLiteral("text")).toString(),
            numberOf(object.value(QStringLiteral("confidence"))),
            QRectF(numberOf(box.at(0)), numberOf(box.at(1)), numberOf(box.at(2)), numberOf(box.at(3))) });
    }
    return out;
}

QByteArray writeRecognizedLines(const QList<RecognizedLine> &lines)
{
    QJsonArray array;
    for (const RecognizedLine &line : lines) {
        // JSON has no NaN; Qt writes it as null, which numberOf turns back into NaN on reading.
        array.append(QJsonObject { { QStringLiteral("text"), line.text },
            { QStringLiteral("confidence"), line.confidence },
            { QStringLiteral("box"),
                QJsonArray { line.box.x(), line.box.y(), line.box.width(), line.box.height() } } });
    }
    return QJsonDocument(QJsonObject { { QStringLiteral("lines"), array } }).toJson(QJsonDocument::Indented);
}

} // namespace qvn
