// SPDX-License-Identifier: MIT
#include "navigate/navfailuretext.h"

#include "core/apifailure.h"
#include "core/qvnapierror.h"
#include "navigate/navroutedisplay.h"

namespace qvn {

// Picks the text shown for a failed call: a server's own detail is passed on only when it passes
// the sentence check. The check trims first, so surrounding blanks neither fail it nor count
// towards the length.
bool readsAsSentence(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 200 || !t.front().isLetter() || !t.contains(u' '))
        return false;
    if (!(t.endsWith(u'.') || t.endsWith(u'!') || t.endsWith(u'?')))
        return false;
    for (const QChar c : t)
        if (c == u'{' || c == u'}' || c == u'[' || c == u']' || c == u'<' || c == u'>')
            return false;
    return true;
}

QString navFailureText(const std::exception &error, const QString &fallback)
{
    // The runtime type decides: only API errors can carry a server detail, and other exceptions go
    // to userText below.
    if (const auto *api = dynamic_cast<const QVNAPIError *>(&error)) {
        if (api->kind() == QVNAPIError::Kind::http) {
            const auto detail = NavRouteDisplay::serverDetail(api->body().toUtf8());
            if (detail && readsAsSentence(*detail))
                return detail->trimmed();
        }
        // A status, a body or a decoder's message means nothing to the user.
        return fallback;
    }
    return userText(error);
}

} // namespace qvn
