// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <optional>

namespace qvn::dev {

class DevServer;

/// The venue bundle files the dev server serves under "/venue/…", read from a campus folder as
/// campusgen writes it: "/venue/<path>" is "<root>/venue/<path>", else "<root>/<path>" (the
/// walk graph lives in "<root>/graph/"). "/venue/<version>/<path>" reads from the folder
/// registered for that version instead, so a test can publish a new venue version under new
/// paths. Paths with "." or ".." segments, or that resolve outside the folder, are refused.
///
/// Every request is counted by its URL path, so tests can tell downloads from cache hits.
/// One instance per server (a child of it); safe to use from any thread.
class DevVenueFiles : public QObject
{
    Q_OBJECT
public:
    /// Root from $QVN_CAMPUS_DIR, else "$QVN_BUILD_DIR/campus".
    explicit DevVenueFiles(QObject *parent = nullptr);

    /// The server's instance (created by its venue routes).
    [[nodiscard]] static DevVenueFiles *of(DevServer &server);
    [[nodiscard]] static QString defaultRoot();

    void setRoot(const QString &dir);
    [[nodiscard]] QString root() const;
    /// Serves "/venue/<version>/…" from `dir` (same layout as the root).
    void setVersionRoot(const QString &version, const QString &dir);

    /// The file for the segments after "/venue/", or nothing when it is absent or refused.
    [[nodiscard]] std::optional<QString> resolve(const QStringList &segments) const;
    /// The file "<root>/<folder>/<segments>" with the same refusals, staying inside
    /// "<root>/<folder>" (the "/media/…" pictures).
    [[nodiscard]] std::optional<QString> resolveUnder(
        const QString &folder, const QStringList &segments) const;

    void count(const QString &urlPath);
    [[nodiscard]] int requests(const QString &urlPath) const;
    [[nodiscard]] int totalRequests() const;
    void resetCounts();

private:
    mutable QMutex m_mutex;
    QString m_root;
    QHash<QString, QString> m_versionRoots;
    QHash<QString, int> m_counts;
};

} // namespace qvn::dev
