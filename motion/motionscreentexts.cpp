// SPDX-License-Identifier: MIT
#include "motion/motionscreentexts.h"

namespace qvn {

namespace {

// Turns the recorder's live values and the uploader's states into the strings that the measuring
// screen shows. The live panel is built as two parallel arrays, so the label and the value at one
// index form a row, and an optional input without a value becomes the dash. The two status
// functions switch over the same enum separately, one for wording and one for a palette token, so
// a new state needs a case in both. No state is kept between calls.
const QString kDash = QStringLiteral("\u2013");

QString orDash(const std::optional<QString> &text)
{
    return text ? *text : kDash;
}

} // namespace

MotionLiveTexts MotionScreenTexts::live(const MotionLiveValues &v)
{
    // The order of these labels fixes the indexes used below; moving one means moving its value
    // too.
    MotionLiveTexts t {
        { QStringLiteral("Elapsed"), QStringLiteral("Rel. altitude"), QStringLiteral("Steps"),
            QStringLiteral("Fused level"), QStringLiteral("In lift"), QStringLiteral("Mode"),
            QStringLiteral("Beacons"), QStringLiteral("Marks") },
        {},
    };
    // asprintf formats in the C locale: the panel reads "1.5 s" whatever the user's locale.
    t.values[0] = v.elapsedS ? QString::asprintf("%.1f s", *v.elapsedS) : kDash;
    // The plus flag writes a sign for rises as well: 1.25 gives "+1.25 m" and 0 gives "+0.00 m".
    t.values[1] = v.relAltM ? QString::asprintf("%+.2f m", *v.relAltM) : kDash;
    t.values[2] = QString::number(v.steps);
    t.values[3] = orDash(v.fusedLevel);
    t.values[4] = v.inLift ? QStringLiteral("YES") : QStringLiteral("no");
    t.values[5] = orDash(v.fusedMode);
    t.values[6] = QString::number(v.beacons);
    t.values[7] = QString::number(v.marks);
    // Three marks, the last one "moving", read "3 (last: moving)"; without a last mark the bare
    // count stays.
    if (v.lastMark)
        t.values[7] += QStringLiteral(" (last: ") + *v.lastMark + u')';
    return t;
}

QString MotionScreenTexts::statusText(MotionUploader::Status status)
{
    switch (status) {
    case MotionUploader::Status::Uploaded:
        return QStringLiteral("Uploaded");
    case MotionUploader::Status::Waiting:
        return QStringLiteral("Waiting to upload");
    case MotionUploader::Status::Uploading:
        return QStringLiteral("Uploading\u2026");
    case MotionUploader::Status::Unavailable:
        return QStringLiteral("Saved \u2014 will upload when available");
    }
    // Reached only by a value outside the enum; without a default case, compiler switch warnings
    // can point out a missing state.
    return {};
}

QString MotionScreenTexts::statusColor(MotionUploader::Status status)
{
    switch (status) {
    case MotionUploader::Status::Uploaded:
        return QStringLiteral("success");
    case MotionUploader::Status::Uploading:
        return QStringLiteral("textSecondary");
    case MotionUploader::Status::Waiting:
    case MotionUploader::Status::Unavailable:
        return QStringLiteral("amber");
    }
    return {};
}

} // namespace qvn
