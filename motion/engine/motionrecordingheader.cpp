// SPDX-License-Identifier: MIT
#include "motion/engine/motionrecordingheader.h"

#include "motion/engine/motionformat.h"
#include "motion/engine/motionlines.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <sys/utsname.h>

namespace qvn {

// Serialises a recording's description into its first JSON line and supplies the machine, system
// and build texts that can fill it. toLine() builds the object, adds the unit's keys when there is
// a unit, then checks the free texts and gives up in favour of fallbackLine() if one is malformed;
// only a line that passes gets its slashes escaped.
QByteArray MotionRecordingHeader::toLine() const
{
    QJsonObject object {
        { QStringLiteral("app_build"), appBuild },
        { QStringLiteral("building"), building },
        { QStringLiteral("device"), device },
        { QStringLiteral("format"), QString::fromLatin1(kFormat) },
        { QStringLiteral("from_level"), fromLevel },
        { QStringLiteral("ios"), osVersion },
        { QStringLiteral("kind"), motionCaptureKindName(kind) },
        { QStringLiteral("note"), note },
        { QStringLiteral("recording_id"), recordingId },
        { QStringLiteral("started_at"), MotionLines::isoTimestamp(startedAt) },
        { QStringLiteral("to_level"), toLevel },
        { QStringLiteral("type"), QStringLiteral("header") },
        { QStringLiteral("unit_hint"), unit ? unit->code : QString() },
    };
    QStringList texts { appBuild, building, device, fromLevel, osVersion, note, recordingId, toLevel };
    if (unit) {
        // unit_hint above is present even without a unit, as an empty string; these four keys are
        // not.
        object.insert(QStringLiteral("unit_id"), unit->id);
        object.insert(QStringLiteral("unit_level"), unit->levelId);
        object.insert(QStringLiteral("unit_lon"), unit->lon);
        object.insert(QStringLiteral("unit_lat"), unit->lat);
        texts << unit->id << unit->code << unit->levelId;
    }
    for (const QString &text : texts) {
        if (!isWellFormedUtf16(text))
            return fallbackLine();
    }
    // QJsonObject keeps its keys sorted and writes doubles in their shortest round-trip form;
    // it leaves "/" alone, which the format escapes. A "/" can only stand inside a string here.
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // For example, "qvn-motion/1" becomes "qvn-motion\/1", which parses back to the same text.
    line.replace("/", "\\/");
    return line;
}

QByteArray MotionRecordingHeader::fallbackLine()
{
    // The slash stays plain here; JSON parsers read both spellings alike, so MotionRecordingReader
    // accepts this line as a header.
    return QByteArrayLiteral("{\"type\":\"header\",\"format\":\"qvn-motion/1\"}");
}

QString MotionRecordingHeader::machineModel()
{
    struct utsname name
    {
    };
    if (uname(&name) != 0)
        return {};
    // The length is bounded by the field itself, in case no terminator lies within it.
    return QString::fromUtf8(name.machine, qstrnlen(name.machine, sizeof name.machine));
}

QString MotionRecordingHeader::osDescription()
{
    return QSysInfo::prettyProductName();
}

QString MotionRecordingHeader::appBuildText(const QString &version, const QString &build)
{
    // The version decides first: a build of "42" without a version still gives "?".
    if (version.isEmpty())
        return QStringLiteral("?");
    if (build.isEmpty())
        return version;
    return version + QStringLiteral(" (") + build + u')';
}

} // namespace qvn
