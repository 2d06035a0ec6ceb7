// SPDX-License-Identifier: MIT
#include "ui/kitnetwork.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>

namespace qvn {

namespace {

// Supplies the installed network manager, or builds one with a disk cache on the first request
// made while none is installed. That fallback is kept when another manager is installed later, so
// going back to it reuses the same object and cache.
QNetworkAccessManager *g_installedNetwork = nullptr;

QNetworkAccessManager &own()
{
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager; // lives until the process ends
        QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        // An empty result means that no cache folder could be determined.
        if (base.isEmpty())
            base = QDir::tempPath();
        auto *cache = new QNetworkDiskCache(m);
        cache->setCacheDirectory(QDir(base).filePath(QStringLiteral("QuorvaneImages")));
        cache->setMaximumCacheSize(50LL * 1024 * 1024);
        // The manager takes ownership of the cache.
        m->setCache(cache);
        // Follows redirects, but not from https to http.
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *manager;
}

} // namespace

QNetworkAccessManager &KitNetwork::manager()
{
    return g_installedNetwork ? *g_installedNetwork : own();
}

void KitNetwork::install(QNetworkAccessManager *manager)
{
    g_installedNetwork = manager;
}

} // namespace qvn
