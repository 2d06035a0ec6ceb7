// SPDX-License-Identifier: MIT
#include "shell/app/appentryhandler.h"

#include "core/appmodel.h"
#include "venue/store/spotlight.h"

#include <QUrl>

namespace qvn {

// Sorts entry requests by kind and passes them to the app model: a link as a URL, a search item as
// the place its identifier stands for. It keeps no state besides the model reference, so requests
// are handled independently.
AppEntryHandler::AppEntryHandler(AppModel &app)
    : m_app(app)
{
}

void AppEntryHandler::handle(const EntryRequest &request)
{
    switch (request.kind) {
    case EntryRequest::Kind::Link:
        openURL(QUrl(request.value));
        break;
    case EntryRequest::Kind::SearchItem:
        continueSpotlight(request.value);
        break;
    case EntryRequest::Kind::Activate:
        break; // bringing the window up is the window's own business
    }
}

void AppEntryHandler::openURL(const QUrl &url)
{
    m_app.handleDeepLink(url);
}

void AppEntryHandler::continueSpotlight(const QString &identifier)
{
    // Trimming serves only this test; a non-blank identifier is looked up unchanged, with any
    // surrounding spaces.
    if (identifier.trimmed().isEmpty())
        return;
    m_app.focus(spotlight::hit(identifier));
}

} // namespace qvn
