// SPDX-License-Identifier: MIT
#pragma once

#include "platform/appentry/entryrequest.h"

class QUrl;

namespace qvn {

class AppModel;

/// What opens the app reaches the app model here: links (the scheme "quorvane:" and web links)
/// go to `AppModel::handleDeepLink`, which turns invite links into a question for the user and
/// ignores the rest; a system-search item becomes the place to show (`AppModel::focus`). The
/// program routes its own launch request here once the app model exists, and every request a
/// later launch hands over.
///
/// Main thread; the app model outlives the handler.
class AppEntryHandler
{
public:
    explicit AppEntryHandler(AppModel &app);

    void handle(const EntryRequest &request);
    /// A link that opens the app.
    void openURL(const QUrl &url);
    /// An opened system-search item; a blank identifier changes nothing.
    void continueSpotlight(const QString &identifier);

private:
    AppModel &m_app;
};

} // namespace qvn
