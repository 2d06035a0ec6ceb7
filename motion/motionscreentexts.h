// SPDX-License-Identifier: MIT
#pragma once

#include "motion/motionuploader.h"

#include <QString>
#include <optional>

namespace qvn {

/// What the live panel shows of a running recording: the recorder's values and the seconds
/// since its start.
struct MotionLiveValues
{
    std::optional<double> elapsedS;
    std::optional<double> relAltM;
    int steps = 0;
    std::optional<QString> fusedLevel;
    bool inLift = false;
    std::optional<QString> fusedMode;
    int beacons = 0;
    int marks = 0;
    std::optional<QString> lastMark;
};

/// The live panel's rows, label and value, top to bottom.
struct MotionLiveTexts
{
    static constexpr int kRows = 8;
    QString labels[kRows];
    QString values[kRows];
    friend bool operator==(const MotionLiveTexts &, const MotionLiveTexts &) = default;
};

/// The measuring screen's texts as pure functions (any thread).
class MotionScreenTexts
{
public:
    MotionScreenTexts() = delete;

    /// "–" for an unknown value; elapsed "12.3 s", altitude with its sign "+1.25 m", "-0.50 m".
    [[nodiscard]] static MotionLiveTexts live(const MotionLiveValues &values);

    /// "Uploaded", "Waiting to upload", "Uploading…", "Saved — will upload when available".
    [[nodiscard]] static QString statusText(MotionUploader::Status status);
    /// The palette token of the status: "success", "amber" or "textSecondary".
    [[nodiscard]] static QString statusColor(MotionUploader::Status status);
};

} // namespace qvn
