// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace qvn::dev {

/// One walk session as the contribution endpoints keep it.
struct DevContributeSession
{
    QJsonObject request; ///< the session request's body
    QMap<qint64, QJsonObject> chunks; ///< decoded chunks by number
    QList<QJsonObject> finishes; ///< finish bodies in arrival order
};

/// The contribution endpoints' state ("/api/v2/…") and their test switches. Lives in DevState
/// and is guarded by its mutex.
struct DevContribute
{
    /// Switches of "/__dev/contribute".
    enum class PlanMode { walk, none, message };

    QMap<QString, DevContributeSession> sessions;
    QList<QJsonObject> plans; ///< plan request bodies
    QList<QJsonObject> blocked; ///< blocked reports
    QList<QJsonObject> feedback; ///< feedback notes, "id" added
    QMap<QString, int> feedbackPolls; ///< feedback id → verdict requests so far

    PlanMode planMode = PlanMode::walk;
    QString planMessage = QStringLiteral("No walk available right now.");
    bool detour = true; ///< a blocked report gets a detour
    int thinkPolls = 2; ///< "thinking" answers before the verdict
    /// The verdict after the thinking; "mission" is filled from the last plan when it holds
    /// {"mission": "corrected"} or {"mission": "new"}.
    QJsonObject verdict { { QStringLiteral("status"), QStringLiteral("done") },
        { QStringLiteral("reply"), QStringLiteral("Thanks, we will look at that corridor.") } };
    QJsonObject lastMission; ///< the last walk planned (for detours and corrections)
    /// The walks "/api/v2/me/contributions" lists, by user id; Ada starts with a sample of
    /// every kind (processed with and without beacons heard, recording, failed, no summary).
    QMap<QString, QJsonArray> walks { { QStringLiteral("u-ada"), sampleWalks() } };

    [[nodiscard]] static QJsonArray sampleWalks()
    {
        const auto walk = [](const char *id, const char *status, std::optional<QJsonObject> summary) {
            QJsonObject object { { QStringLiteral("id"), QLatin1String(id) },
                { QStringLiteral("status"), QLatin1String(status) } };
            if (summary)
                object.insert(QStringLiteral("summary"), *summary);
            return object;
        };
        const auto summary = [](int beacons, double labelled) {
            return QJsonObject { { QStringLiteral("beacons_heard"), beacons },
                { QStringLiteral("labelled_m"), labelled }, { QStringLiteral("new_m"), labelled * 1.25 } };
        };
        return QJsonArray { walk("w-ada-1", "processed", summary(12, 640.5)),
            walk("w-ada-2", "processed", summary(4, 412.0)), walk("w-ada-3", "recording", summary(0, 35.0)),
            walk("w-ada-4", "failed", summary(7, 120.0)), walk("w-ada-5", "processed", std::nullopt) };
    }

    void reset() { *this = DevContribute(); }
};

} // namespace qvn::dev
