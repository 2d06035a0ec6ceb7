// SPDX-License-Identifier: MIT
#pragma once

class QNetworkAccessManager;

namespace qvn {

/// The network access the kit's remote images load through. The app installs its own
/// manager once at start (the API client's, so proxies and the disk cache are shared); until
/// then the kit makes one of its own with a disk cache under the caches folder
/// ("QuorvaneImages", 50 MB). The installed manager is not owned and must outlive its use.
/// Main thread only.
class KitNetwork
{
public:
    static QNetworkAccessManager &manager();
    /// Installs `manager`; nullptr goes back to the kit's own.
    static void install(QNetworkAccessManager *manager);
};

} // namespace qvn
