// SPDX-License-Identifier: MIT
#pragma once

#include "motion/engine/motioncapturekind.h"

#include <QDateTime>
#include <QString>

namespace qvn {

/// Names of recording files: "<yyyyMMdd-HHmmss>-<kind>-<building>-<from>-<to>.jsonl" in the
/// start's local time, with every space and "/" turned into "_". Levels contribute their last
/// non-empty dot-separated part ("QHV.HG.2" → "2"). A second recording that would get the same
/// name takes "-2", "-3", … before ".jsonl" (`attempt`), so no recording ever replaces another.
/// Pure; any thread.
class MotionFileName
{
public:
    MotionFileName() = delete;

    static constexpr const char *kExtension = "jsonl";

    /// `attempt` 1 is the plain name, 2 and more add "-<attempt>".
    [[nodiscard]] static QString make(const QDateTime &startLocal, MotionCaptureKind kind,
        const QString &building, const QString &fromLevel, const QString &toLevel, int attempt = 1);
    /// The last non-empty part of a dot-separated level identifier; the identifier whole when
    /// it has none.
    [[nodiscard]] static QString shortLevel(const QString &levelId);
};

} // namespace qvn
