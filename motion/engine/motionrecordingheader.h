// SPDX-License-Identifier: MIT
#pragma once

#include "motion/engine/motioncapturekind.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace qvn {

/// The first line of a recording: what was measured, by which device and program, when.
struct MotionRecordingHeader
{
    /// The format tag every header carries.
    static constexpr const char *kFormat = "qvn-motion/1";

    MotionCaptureKind kind = MotionCaptureKind::Lift;
    QString building; ///< as entered, unchanged
    QString fromLevel; ///< full level identifiers
    QString toLevel;
    std::optional<MotionCaptureUnit> unit;
    QString note;
    QString recordingId;
    QDateTime startedAt;
    QString device; ///< hardware model ("x86_64", "iPhone15,2")
    QString osVersion; ///< written under the key "ios", the format's name for it
    QString appBuild; ///< "<version> (<build>)", or "?"

    /// The compact JSON object with its keys sorted, "/" escaped as "\/", no line feed. The
    /// unit's keys appear only with a unit; "unit_lon" and "unit_lat" read back to the same
    /// doubles. A text that is no valid UTF-16 gives the two-key fallback
    /// {"type":"header","format":"qvn-motion/1"}.
    [[nodiscard]] QByteArray toLine() const;

    /// The fallback line alone.
    [[nodiscard]] static QByteArray fallbackLine();

    /// This machine's hardware model: uname's machine field ("x86_64").
    [[nodiscard]] static QString machineModel();
    /// The operating system's name and version (QSysInfo::prettyProductName()).
    [[nodiscard]] static QString osDescription();
    /// "<version> (<build>)" from the program's version and build; "?" when the version is
    /// empty, the version alone when the build is.
    [[nodiscard]] static QString appBuildText(const QString &version, const QString &build);
};

} // namespace qvn
