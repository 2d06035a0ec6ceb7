// SPDX-License-Identifier: MIT
#include "ui/markerimagecache.h"

namespace qvn {

MarkerImageCache &MarkerImageCache::shared()
{
    static MarkerImageCache cache; // one initialisation, also when first uses race
    return cache;
}

const QImage *MarkerImageCache::find(const QString &key) const
{
    const auto it = m_images.find(key);
    return it == m_images.end() ? nullptr : &it->second;
}

const QImage &MarkerImageCache::insert(const QString &key, const QImage &image)
{
    QImage &slot = m_images[key];
    slot = image;
    return slot;
}

} // namespace qvn
