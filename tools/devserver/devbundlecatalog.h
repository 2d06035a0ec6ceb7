// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <optional>

namespace qvn::dev {

/// The positioning bundles the dev server publishes: one per building of the generated sample
/// campus (`<campus>/localizer/<folder>/`, building code from its meta.json), served at
/// "/bundles/<folder>/r<revision>/<file>". Tests and demos change what is published through
/// "/__dev/bundles": a new revision of a building (a new location, as a changed bundle must
/// have), a location of their own (hostile names, foreign hosts), or a file cut short.
/// The campus folder is `$QVN_CAMPUS_DIR`, else `$QVN_BUILD_DIR/campus`.
/// Thread-safe: every member takes the catalog's own lock.
class DevBundleCatalog
{
public:
    DevBundleCatalog();

    /// The manifest's "buildings" member.
    [[nodiscard]] QJsonObject buildings() const;
    /// The bytes of one bundle file, or nothing when the folder or file is unknown.
    [[nodiscard]] std::optional<QByteArray> file(
        const QString &folder, const QString &revision, const QString &name) const;
    /// Applies "/__dev/bundles": {"campus_dir": path, "revision": {code: n},
    /// "locations": {code: text}, "truncate": file name (served at half length),
    /// "reset": true (back to the start first)}.
    void configure(const QJsonObject &request);
    void reset();

private:
    struct Entry
    {
        QString folder;
        int revision = 1;
        std::optional<QString> location;
    };
    void scan();

    mutable QMutex m_lock;
    QString m_campusDir;
    QHash<QString, Entry> m_entries; ///< by building code
    QString m_truncate;
};

} // namespace qvn::dev
