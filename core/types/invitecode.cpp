// SPDX-License-Identifier: MIT
#include "core/types/invitecode.h"

#include <QUrl>
#include <QUrlQuery>

namespace qvn {

std::optional<QString> parseInviteCode(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return trimmed;

    const QUrlQuery query(url);
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first == u"code") {
            if (!item.second.isEmpty())
                return item.second;
            break;
        }
    }
    const QStringList components = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (components[i] == u"invite" || components[i] == u"i") {
            if (i + 1 < components.size())
                return components[i + 1];
            break;
        }
    }
    if (!components.isEmpty())
        return components.last();
    return std::nullopt;
}

} // namespace qvn
