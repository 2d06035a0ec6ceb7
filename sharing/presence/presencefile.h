// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/presence/presencesample.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// The presence log's file: one compact JSON object per user, never uploaded.
///
///     {"samples":[{"ts":1767261600,"building":"HG","levelId":"HG.E0"},…],
///      "friends":[{"userId":"u-bob","ts":1767261612.5,"building":"HG"},…]}
///
/// Times are seconds since 1970-01-01 UTC, fractions allowed; optional keys are left out when
/// absent; unknown keys are ignored. Both lists are required. Pure functions; thread-safe.
class PresenceFile
{
public:
    struct Contents
    {
        QList<PresenceSample> samples;
        QList<FriendSighting> friends;
        friend bool operator==(const Contents &, const Contents &) = default;
    };

    /// Larger files are not read: the log's 60 days stay far below (about 6 MB at one sample a
    /// minute), so anything this big is not ours.
    static constexpr qsizetype kMaxBytes = qsizetype(64) * 1024 * 1024;
    /// Arrays and objects nested deeper than this (the file itself needs 3) are not ours either:
    /// such a file is refused whole, never read with its deep part skipped.
    static constexpr int kMaxDepth = 32;
    /// The log keeps samples and sightings this long (seconds).
    static constexpr double kRetentionSeconds = 60 * 86400.0;

    [[nodiscard]] static QByteArray encode(const Contents &contents);

    /// The contents, or nothing when the data is not a whole, well-formed presence file: one
    /// entry that does not read (a missing key, a wrong type, a bad time), bytes that are not
    /// valid UTF-8, or nesting deeper than kMaxDepth reject the file.
    [[nodiscard]] static std::optional<Contents> decode(QByteArrayView data);

    /// The contents as the app holds them once loaded at `nowSeconds` (seconds since 1970):
    /// samples and sightings older than kRetentionSeconds dropped, the rest in file order. The
    /// statistics of the app and of the command-line tool are computed on this.
    [[nodiscard]] static Contents withinRetention(Contents contents, double nowSeconds);

    /// The owner id as a file name component: Unicode letters, marks, digits and "-" stay as
    /// they are; every other character becomes "_" + its code point in lower-case hex + "_",
    /// so two different ids never share a file ("u.1/x" -> "u_2e_1_2f_x").
    [[nodiscard]] static QString fileComponent(const QString &ownerId);

    /// "presence-" + fileComponent(ownerId) + ".json".
    [[nodiscard]] static QString fileName(const QString &ownerId);
};

} // namespace qvn
