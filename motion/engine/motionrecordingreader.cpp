// SPDX-License-Identifier: MIT
#include "motion/engine/motionrecordingreader.h"

#include "motion/engine/motionrecordingheader.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace qvn {

namespace {

// Checks a recording held in memory in one pass over its lines and gathers counts on the way. The
// first line that breaks a rule ends the pass through refuse(), which fills the error text if the
// caller gave a place for it, so no partial summary gets out; atLine() puts the line's number in
// front, counted from 1.
std::optional<MotionRecordingSummary> refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

QString atLine(qsizetype number, const QString &what)
{
    return QStringLiteral("line %1: %2").arg(number).arg(what);
}

} // namespace

std::optional<MotionRecordingSummary> MotionRecordingReader::read(const QByteArray &bytes, QString *error)
{
    if (bytes.size() > kMaxBytes)
        return refuse(error, QStringLiteral("the recording is larger than %1 bytes").arg(kMaxBytes));
    if (bytes.isEmpty())
        return refuse(error, QStringLiteral("the recording is empty"));
    MotionRecordingSummary summary;
    summary.bytes = bytes.size();
    qsizetype number = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        const QByteArray line = bytes.mid(at, end - at);
        // Steps over the line feed. For "a\nb\n", at goes 0, 2, 4 and the loop ends, so a final
        // line feed adds no empty line.
        at = end + 1;
        ++number;
        QJsonParseError parse {};
        const QJsonDocument document = QJsonDocument::fromJson(line, &parse);
        if (parse.error != QJsonParseError::NoError || !document.isObject())
            return refuse(error, atLine(number, QStringLiteral("not a JSON object")));
        const QJsonObject object = document.object();
        const QString type = object.value(QStringLiteral("type")).toString();
        if (number == 1) {
            if (type != u"header"
                || object.value(QStringLiteral("format")).toString()
                    != QLatin1String(MotionRecordingHeader::kFormat))
                return refuse(error, atLine(1, QStringLiteral("not a qvn-motion/1 header")));
            summary.header = object;
            summary.recordingId = object.value(QStringLiteral("recording_id")).toString();
            continue;
        }
        // A "type" that is not a string also reads as empty and is refused here.
        if (type.isEmpty() || type == u"header")
            return refuse(error, atLine(number, QStringLiteral("no line type")));
        // Tested before the flag is set, so the footer itself passes and whatever follows it does
        // not.
        if (summary.footer)
            return refuse(error, atLine(number, QStringLiteral("a line after the footer")));
        summary.footer = type == u"footer";
        ++summary.linesPerType[type];
    }
    return summary;
}

} // namespace qvn
