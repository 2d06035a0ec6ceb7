// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

class AppSettings;

/// Where recordings live and how they are known: the captures folder, its listing, and the
/// recording identifier of each file name ("qvn.motion.ids" in the settings, a map from file
/// name to lower-case UUID text; entries are never removed). Main thread (the settings).
class MotionCaptures
{
public:
    MotionCaptures() = delete;

    static constexpr const char *kIdsKey = "qvn.motion.ids";

    /// "<AppDataLocation>/MotionCaptures", beside the presence log; created when missing (a
    /// failure shows later, when a recording cannot be created there).
    [[nodiscard]] static QString capturesFolder();
    /// The ".jsonl" files directly in `folder` (full paths), newest first: by file name,
    /// descending, which the date-time prefix makes the start order. Empty when unreadable.
    [[nodiscard]] static QStringList listRecordings(const QString &folder);

    /// The identifier of `fileName`, made and stored when it has none. A stored map that is not
    /// a map of texts is replaced by one holding only the new entry.
    [[nodiscard]] static QString recordingId(AppSettings &settings, const QString &fileName);
    /// A fresh identifier for a file just created under `fileName`, replacing any earlier
    /// entry: a new recording never shares its identifier with one deleted before it.
    [[nodiscard]] static QString newRecordingId(AppSettings &settings, const QString &fileName);
};

} // namespace qvn
