// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <set>

namespace qvn {

/// What the phone knows about one walk session's upload, stored as "manifest.json" in the
/// session's folder. A plain value; any thread.
///
/// File format: one compact JSON object whose keys are the field names below. Required: "id"
/// (string), "createdAt" (number: seconds since 2001-01-01T00:00:00Z, with fraction),
/// "chunkCount" (integer), "uploaded" (array of integers, any order), "createdOnServer",
/// "finished", "finishedOnServer" (booleans). Left out when none: "missionId", "levelId",
/// "lastError" (strings), "meta", "finishBody", "summary" (standard Base64 strings of the
/// bytes), "expectedChunks" (integer), "lostChunks" (array of integers; files written before
/// it existed load without it). Unknown keys are ignored.
struct UploadManifest
{
    /// Unix time of 2001-01-01T00:00:00Z, the epoch of "createdAt" in the file.
    static constexpr double kFileEpoch = 978307200;
    /// A larger chunk count or number in a file means the file is not ours.
    static constexpr qint64 kMaxChunks = 10'000'000;

    QString id;
    std::optional<QString> missionId;
    std::optional<QString> levelId;
    double createdAt = 0; ///< Unix seconds
    qint64 chunkCount = 0; ///< one more than the highest chunk number counted
    std::set<qint64> uploaded; ///< numbers the server holds
    std::optional<QByteArray> meta; ///< JSON object bytes sent with the session request
    bool createdOnServer = false;
    bool finished = false;
    std::optional<QByteArray> finishBody;
    bool finishedOnServer = false;
    std::optional<QByteArray> summary; ///< the finish answer as JSON text
    std::optional<QString> lastError;
    std::optional<qint64> expectedChunks;
    /// Numbers below `chunkCount` whose bytes never reached the disk before the app ended:
    /// they cannot be sent and are reported with the finish instead.
    std::set<qint64> lostChunks;

    /// max(chunkCount, expectedChunks): the numbers the session should have.
    [[nodiscard]] qint64 wantedChunks() const { return std::max(chunkCount, expectedChunks.value_or(0)); }
    /// Numbers below `wantedChunks()` that are delivered or known lost.
    [[nodiscard]] qint64 doneChunks() const;
    /// Chunks still to upload: wantedChunks() − doneChunks(), never below 0.
    [[nodiscard]] qint64 pendingChunks() const { return std::max<qint64>(0, wantedChunks() - doneChunks()); }

    [[nodiscard]] QByteArray encode() const;
    /// None for bytes that are not such an object: not JSON, a required key missing, a key of
    /// the wrong type, Base64 that does not decode, counts beyond kMaxChunks.
    [[nodiscard]] static std::optional<UploadManifest> decode(const QByteArray &bytes);

    friend bool operator==(const UploadManifest &, const UploadManifest &) = default;
};

} // namespace qvn
