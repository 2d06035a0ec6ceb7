// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>
#include <unordered_map>

namespace qvn {

/// The process-wide store of rendered marker images, keyed by text the map's renderers form.
/// Created empty on first use; only grows (nothing is evicted: the entries are bounded by the
/// friends and colours shown). No lock: main thread only, like the renderers that use it.
class MarkerImageCache
{
public:
    static MarkerImageCache &shared();

    /// The stored image, or nullptr. The pointer stays valid for the life of the process unless
    /// the same key is inserted again (node-based map: other inserts never move entries).
    const QImage *find(const QString &key) const;
    /// Stores `image` under `key` (replacing an earlier entry) and returns the stored image.
    const QImage &insert(const QString &key, const QImage &image);
    qsizetype size() const { return qsizetype(m_images.size()); }

private:
    std::unordered_map<QString, QImage> m_images;
};

} // namespace qvn
